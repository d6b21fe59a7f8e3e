#pragma once
// Choosing a scene file on the project web disk. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "WebDiskRecords.h"

class FormSelectFile : public QWidget
{
    Q_OBJECT
public:
    explicit FormSelectFile(QWidget *parent = nullptr);

signals:
    void signalSelectFile(qint64 fileid, int farmid, QString path);
    void signalCancel();

public slots:
    void slotRequestResult(QList<RecvWebDiskFile_c> list);
};
