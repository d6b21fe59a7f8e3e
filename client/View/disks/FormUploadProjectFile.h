#pragma once
// The page on which local files and folders are handed to a project's upload queue: a drop box,
// the list of what was taken, and the web-disk folder the uploads go to.

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class PathDropBox;
class QTextEdit;

class FormUploadProjectFile : public QWidget
{
    Q_OBJECT
public:
    explicit FormUploadProjectFile(QWidget *parent = nullptr);
    ~FormUploadProjectFile() override;

    // Called by the main window in this order each time the dialog opens.
    void clearData();
    void setProjectNum(QString projectnum);
    void setUploadPath(QString path);

    QStringList localPaths() const { return m_localPaths; }
    QString uploadPath() const { return m_strUploadPath; }

signals:
    void signalHideUploadProjectFileDlg();
    void signalSelectUploadPath(QString projectnum);
    void signalUploadFile(QStringList fileLocalPathList, QString strUploadPath, QString strProjectNum);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_m_pushButtonFileUpload_clicked();
    void on_m_pushButtonCancel_clicked();
    void slotTextEditUploadFilePathChanged();
    void slotTextEditPrefixPathChanged();
    void slotPathsOffered(QString text, bool typed);

private:
    void setupUi();
    void addTextBoxes();
    void addButtons();
    void showUploadPath();
    void showDropNote(const QStringList &duplicates, const QStringList &missing);
    void fitWindow();

    QLabel *m_labelCurrentProject = nullptr;
    PathDropBox *m_textEditUploadFilePath = nullptr;
    QTextEdit *m_textEditUploadFileList = nullptr;
    QTextEdit *m_textEditPrefixPath = nullptr;
    QTextEdit *m_lineEditUploadPath = nullptr;
    QLabel *m_labelDropNote = nullptr;
    QPushButton *m_pushButtonFileUpload = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;

    QString m_strProjectNum;
    QString m_strBasePath;
    QString m_strPrefix;
    QString m_strUploadPath;
    QStringList m_localPaths;
    int m_restHeight = 0;   // the window's height before a note made it grow; 0 while none shows
};
