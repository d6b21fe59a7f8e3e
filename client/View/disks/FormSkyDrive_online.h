#pragma once
// The online web disk: the files of one online order on the farm's web disk. Opening an order
// lists its root and goes straight on to its "output" folder; double clicks walk the folders,
// 返回 goes up (and at the top back to the order list), ticked entries download into ResultDir.
// The address bar and the search box keep the path and the history; this view hides both.

#include "AnnouncementPage.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"

#include <QHash>

class FormAddress;
class FormSkyDriveSearch;
class OrderTable;
class QLabel;
class QPushButton;
class QTableWidget;
class SkyDriveBrowser;
class SkyDriveTable;
class TablesProcess;

class FormSkyDrive_online : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_online(QWidget *parent = nullptr);
    void setUserName(const QString &name);
    void setTable(TablesProcess *tables);
    void setSkyDriveTable(SkyDriveTable *disk) { m_pSkyDriveTable = disk; }
    QString userName() const;

    SkyDriveBrowser *browser() const { return m_browser; }
    FormAddress *addressBar() const { return m_address; }
    FormSkyDriveSearch *searchBox() const { return m_search; }
    QTableWidget *table() const { return m_table; }
    QLabel *counter() const { return m_labelSelectedNum; }
    QLabel *remainDays() const { return m_labelRemainDays; }
    QWidget *emptyTip() const { return m_widgetSpaceTip_Parent; }
    QPushButton *downloadButton() const { return m_pushButtonDownload; }
    // The recycle bin's button: the window opens the bin from it.
    QPushButton *recycleButton() const { return m_pushButtonRecycle; }
    QString currentPath() const { return m_strCurPath; }

    // The local path of an entry below the result folder (ResultDir, a Windows form through the
    // path map, empty: the default folder); empty when the entry's path is unsafe or leaves it.
    static QString localPathOf(const QString &resultDir, const QString &entryPath);
    // The download records of the entries; refused gets the names whose paths were unsafe.
    // userFolder: a folder below the result folder that the entries' paths start from (a
    // project's disks keep theirs below the user's folder); onoroff: 1 for a project's disks.
    static QList<FileDownloadMsg_c> downloadRecords(const QList<RecvWebDiskFile_c> &files, const QString &resultDir,
                                                    QStringList *refused, int onoroff = 0,
                                                    const QString &userFolder = QString());

public slots:
    void slotSetPath_fromAddress(QString strPath, QString filename);
    void slotSendOrderNum_fromAddress(QString strPath, QString strOrderNum);
    void slotSearch_fromSearch(int field, QString text, int fullmatch);
    void slotRecvData(QString strPath, QList<RecvWebDiskFile_c> list, QString strDate);
    void slotRecvDataErr(int type);
    void slotUpdate();
    void slotMoveToSkyDriveByOrder(QString ordernum, int farmid);
    void slotCellClicked(int row, int column);
    void slotCellDoubleClicked(int row, int column);
    void slotSelectAll(bool b);
    void slotHeaderClicked(int index, int orderby);
    void on_m_pushButtonOnlineSkyDriveDownload_clicked();
    void on_m_pushButtonBack_clicked();
    void slotDownload(int row);
    void slotCellEnter(int row, int col);
    void slotDownload_menu();
    void slotContextMenuRequested(QPoint pos);

signals:
    void signalSendSkyDriveRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid, QString filename);
    void signalSendSkyDriveRootRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    void signalSendSkyDriveRootByOrderRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir, int farmid);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    void signalBackToOrderList();
    void signalNoRows(bool norows);

private:
    void showRefreshing();
    void onSelection(int total, int checked);
    void onNoRows(bool norows);
    void downloadChecked();
    void sendByOrder(const QString &crumb, const QString &orderNum);
    void noteAsked();
    // The folder a double click opens: its path (empty when it has none) and the crumb's name.
    struct FolderToOpen
    {
        QString path;
        int farmId = -1;
        QString name;
    };
    FolderToOpen folderToOpen(const RecvWebDiskFile_c &file);
    void open(const FolderToOpen &folder);
    void openHeldFolder();
    QString resultDir() const;
    void tell(const QString &text, const QString &title);

    SkyDriveTable *m_pSkyDriveTable = nullptr;
    OrderTable *m_pOrderTable = nullptr;
    SkyDriveBrowser *m_browser = nullptr;
    FormAddress *m_address = nullptr;
    FormSkyDriveSearch *m_search = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_pushButtonBack = nullptr;
    QPushButton *m_pushButtonDownload = nullptr;
    QPushButton *m_pushButtonRecycle = nullptr;
    QLabel *m_labelRemainDays = nullptr;
    QLabel *m_labelSelectedNum = nullptr;
    QWidget *m_widgetSpaceTip_Parent = nullptr;
    QString m_strCurPath;
    QString m_strUserName;
    QString m_strOrderNum;
    int m_nSortField = 1;
    int m_nOrderBy = -1;
    // The search crumbs made, with the order number each searched: kept here, never read back
    // out of the crumb's text (a quote or "/" typed in a search is only text).
    QHash<QString, QString> m_searches;
    // A folder double-clicked while a listing was out: opened once that listing ends, forgotten
    // when another listing is asked for first.
    FolderToOpen m_heldOpen;
};
