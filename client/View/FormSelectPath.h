#pragma once
// Choosing the web-disk folder a project upload goes to. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "WebDiskRecords.h"

class FormSelectPath : public QWidget
{
    Q_OBJECT
public:
    explicit FormSelectPath(QWidget *parent = nullptr);

signals:
    void signalSelectFile(qint64 fileid, int farmid, QString path);
    void signalCancel();

public slots:
    void slotRequestResult(QList<RecvWebDiskFile_c> list);
};
