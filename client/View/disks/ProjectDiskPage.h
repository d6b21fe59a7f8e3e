#pragma once
// What a project's two web-disk pages share (its files and its rendered results): the table on the
// browser base, the address bar whose root is the project number, the search box, sorting by the
// header, the listing of a bar path (a search crumb included), the root folder that the farm names
// by id, and downloads into ResultDir/<user>/<path>. Each disk keeps its own folder records; the
// pages add their own buttons and send their own requests.

#include "AnnouncementPage.h"
#include "SkyDriveTable.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"

#include <QHash>

class FormAddress_offline;
class FormSkyDriveSearch;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class SkyDriveBrowser;

class ProjectDiskPage : public AnnouncementPage
{
    Q_OBJECT
public:
    enum Disk { FilesDisk = 0, ResultDisk = 1 };

    ProjectDiskPage(Disk disk, QWidget *parent);

    void setUserName(const QString &name) { m_strUserName = name; }
    QString userName() const { return m_strUserName; }
    void setSkyDriveTable(SkyDriveTable *table) { m_pSkyDriveTable = table; }
    void setProjectInfo(const RecvProjectList_c &project);
    void resetAddress();
    // The bar's path without its trailing "/".
    QString getPath() const;
    // The folder the bar stands for, without its trailing "/": a search crumb stands for the
    // folder it searched in (a search is a view, never a folder of its own).
    QString shownFolder() const;

    SkyDriveBrowser *browser() const { return m_browser; }
    FormAddress_offline *addressBar() const { return m_address; }
    FormSkyDriveSearch *searchBox() const { return m_search; }
    QTableWidget *table() const { return m_table; }
    QLabel *counter() const { return m_labelSelectedNum; }
    QPushButton *downloadButton() const { return m_pushButtonDownload; }
    QString currentPath() const { return m_strCurrentPath; }
    RecvProjectList_c project() const { return m_project; }
    int sortField() const { return m_nSortField; }
    int orderBy() const { return m_nOrderBy; }

    // A bar path taken apart: the folder and, for a search crumb, what is searched.
    struct BarPath_c
    {
        QString folder;     // no trailing "/"
        bool search = false;
        QString text;
        int field = 0;      // 0 names, 3 suffixes
        int fullmatch = 0;  // 0 fuzzy, 1 exact
    };
    // A crumb typed or kept in the history without its record: "<folder>/搜索"<text>"(文件名,模糊)/".
    static BarPath_c decodeBarPath(const QString &path);
    // The download records of the entries below ResultDir/<user>; refused gets unsafe names.
    QList<FileDownloadMsg_c> downloadRecords(const QList<RecvWebDiskFile_c> &files, QStringList *refused) const;
    // The records of the files whose paths are safe; the others are logged and the user is told.
    QList<FileDownloadMsg_c> safeDownloadRecords(const QList<RecvWebDiskFile_c> &files);

public slots:
    void slotInitProjectInfo(RecvProjectList_c project);
    void slotRecvProjectId(RecvProjectList_c project, qint64 id, int farmId);
    void slotSetPath(QString strPath);
    void slotRequest_OfflineSkyDrive_fromAddress(QString strpath);
    void slotSearch_OfflineSkyDrive(int field, QString text, int fullmatch);
    void slotHeaderClicked(int index, int orderby);
    void slotRecvDataErr(int type);
    void slotSelectAll(bool b);
    void slotCellClicked(int row, int column);
    void slotCellEnter(int row, int col);
    void slotCellDoubleClicked(int row, int column);
    void slotDownload(int row);
    void on_m_pushButtonDownload_clicked();
    void slotDownload_menu();

protected:
    // The page's own requests (each page's signals go to its own controller).
    virtual void sendListing(qint64 fileid, int searchfield, const QString &searchvalue, int fullmatch, int farmid) = 0;
    virtual void sendRootId(const QString &projectNum) = 0;
    virtual void sendDownloads(const QList<FileDownloadMsg_c> &records) = 0;
    virtual void sendDownload(qint64 id, const QString &localPath, int fileordir) = 0;
    // After every change of the ticks.
    virtual void onSelection(int total, int checked);

    // A listing arrived for the folder path.
    void showListing(const QString &path, const QList<RecvWebDiskFile_c> &files, const QString &date);
    void showRefreshing();
    // The folder records of this page's disk.
    SkyDrivePath_c pathByName(const QString &path) const;
    SkyDrivePath_c pathById(qint64 id) const;
    // A message with one button.
    void tell(const QString &text, const QString &title);
    QString resultDir() const;
    // The tool bar: the pages put their buttons in front of the address bar.
    QHBoxLayout *toolBar() const { return m_toolBar; }

    QString m_strUserName;
    SkyDriveTable *m_pSkyDriveTable = nullptr;
    RecvProjectList_c m_project;

private:
    void downloadChecked();

    const Disk m_disk;
    SkyDriveBrowser *m_browser = nullptr;
    FormAddress_offline *m_address = nullptr;
    FormSkyDriveSearch *m_search = nullptr;
    QTableWidget *m_table = nullptr;
    QHBoxLayout *m_toolBar = nullptr;
    QPushButton *m_pushButtonDownload = nullptr;
    QLabel *m_labelSelectedNum = nullptr;
    QString m_strCurrentPath;
    int m_nOrderBy = 1;
    int m_nSortField = 3;
    // The search crumbs made here, with what each searches: a quote or "/" typed stays text.
    QHash<QString, BarPath_c> m_searches;
};
