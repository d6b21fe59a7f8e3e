#pragma once
// Uploading files into a project's web disk. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormUploadProjectFile : public QWidget
{
    Q_OBJECT
public:
    explicit FormUploadProjectFile(QWidget *parent = nullptr);

signals:
    void signalHideUploadProjectFileDlg();
    void signalSelectUploadPath(QString projectnum);

signals:
    // Joined by the controllers' table; the built screen gives them their work.
    void signalUploadFile(QStringList fileLocalPathList, QString strUploadPath, QString strProjectNum);
};
