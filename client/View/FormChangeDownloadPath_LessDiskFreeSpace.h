#pragma once
// Choosing another download folder when the disk is full. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormChangeDownloadPath_LessDiskFreeSpace : public QWidget
{
    Q_OBJECT
public:
    explicit FormChangeDownloadPath_LessDiskFreeSpace(QWidget *parent = nullptr);
    void initData();

signals:
    void signalHideChangeDownPath();
    void signalDownloadPathChanged(QString oldpath, QString newpath);
};
