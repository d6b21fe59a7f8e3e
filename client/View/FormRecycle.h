#pragma once
// The web disk's recycle bin. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "WebDiskRecords.h"

class FormRecycle : public QWidget
{
    Q_OBJECT
public:
    explicit FormRecycle(QWidget *parent = nullptr);

signals:
    void signalBack();
    void signalRestore(qint64 fileid, int fileordir);
    void signalDelete(qint64 fileid);
    void signalRequest(QString column, QString desc);

public slots:
    void slotRecvData(QList<RecvRecycleList_c> list, QString path);
    void slotRecvRestoreResult(int result, int count);
    void slotRecvDeleteResult(int result);
};
