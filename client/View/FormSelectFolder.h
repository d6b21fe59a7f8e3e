#pragma once
// Choosing a folder on the project web disk. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include "WebDiskRecords.h"

class FormSelectFolder : public QWidget
{
    Q_OBJECT
public:
    explicit FormSelectFolder(QWidget *parent = nullptr);

signals:
    void signalSelectFolder(QString path, int farmid);

public slots:
    void slotRequestResult(QList<RecvWebDiskFile_c> list);
};
