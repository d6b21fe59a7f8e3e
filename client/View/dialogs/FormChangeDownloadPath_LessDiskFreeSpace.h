#pragma once
// Shown when a download finds too little free space on its folder's disk: names the current
// download folder (ResultDir), lets the user browse for another and saves it. ResultDir is written
// only by a save, and only for a folder that exists and can be written to; anything else is
// refused with a message on the page.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;

class FormChangeDownloadPath_LessDiskFreeSpace : public QWidget
{
    Q_OBJECT
public:
    explicit FormChangeDownloadPath_LessDiskFreeSpace(QWidget *parent = nullptr);
    ~FormChangeDownloadPath_LessDiskFreeSpace() override;

    // Fills the page from ResultDir; an empty setting shows the default folder without storing it.
    void initData();

    // Tests replace the folder chooser (parent, start folder) -> chosen folder or empty.
    static void setFolderPicker(std::function<QString(QWidget *, const QString &)> picker);

    QString shownPath() const;
    QString oldPath() const { return m_oldPath; }
    QString message() const;

signals:
    void signalHideChangeDownPath();
    void signalDownloadPathChanged(QString oldpath, QString newpath);

public slots:
    void pbSave_Click();
    void pbOpenFolder_Click();

private:
    void setupUi();
    void showMessage(const QString &text);

    QTextEdit *lEdit_Path = nullptr;
    QPushButton *pB_OpenFolder = nullptr;
    QPushButton *pB_Save = nullptr;
    QPushButton *pB_Cancel = nullptr;
    QLabel *label = nullptr;
    QLabel *m_labelMessage = nullptr;
    QString m_oldPath;
};
