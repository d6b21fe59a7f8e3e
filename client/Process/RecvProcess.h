#pragma once
// Reply dispatcher of the business link. Every frame the business IOByTcp cuts arrives here whole
// (36-byte reply header, then the body); the dispatcher reads the header, drops replies to requests
// that are no longer the current ones (their sequence number is not the one the request builder
// stored in the table model), and routes every accepted reply, unparsed, to the signal named after
// the data it carries. The one reply parsed here is the web token (255/10).

#include "LinkFrames.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class IOByTcp;
class TablesProcess;
class FileDownloadTable;
class FileIDTable;
class FileUploadTable;
class OrderTable;
class SubJobTable;
class RendingOrderTable;
class SkyDriveTable;
class ProjectTable;

class RecvProcess : public QObject
{
    Q_OBJECT

public:
    explicit RecvProcess(TablesProcess *tables, QObject *parent = nullptr);

    void setUserName(QString name);
    QString userName() const { return m_strUserName; }

    // The dispatch of one packet (header and body).
    void processPackage(QByteArray package, qint64 length, int farmid);
    // The web-token reply.
    void processRecvWebToken(QByteArray package);

signals:
    void signalRecvLoginData(QByteArray data, qlonglong length);
    void signalRecvAutoClearDays(QByteArray data);
    void signalRecvSessionId(QByteArray data);
    void signalRecvLumenoLogin(QByteArray baPackage);
    void signalRecvSkyDriveData(QByteArray data, int farmid);
    void signalRecvOrderData(QByteArray data);
    void signalRecvAccountData(QByteArray data);
    void signalRecvAnnouncementData(QByteArray data);
    void signalRecvCommitJobData(QByteArray data);
    void signalRecvMsgCenterData(QByteArray data);
    void signalRecvMsgDel(QByteArray data);
    void signalSendWebTokenRequest(QString token, QString errorMsg);
    // Module 247 by receiver: the project mode's commands, the project list (860 and the detail
    // 862), the job list (861 and the job cancel 2), the sub-job list (3, 4 and the summary's 10)
    // and the preview (5).
    void signalRecvProjectData(QByteArray data);
    void signalRecvProjectListData(QByteArray data);
    void signalRecvProjectJobData(QByteArray data);
    void signalRecvProjectSubJobData(QByteArray data);
    void signalRecvProjectPreviewData(QByteArray data);
    void signalRecvOfflineTaocanMsg(QByteArray data);
    void signalRecvPartnerData(QByteArray data);
    void signalRecvSystemData(QByteArray data);

public slots:
    void slotRecvPackage(QByteArray package, qlonglong length, int farmid, int index);

private:
    void dispatchOrder(const QByteArray &package, int cmd, int sn);
    void dispatchProject(const QByteArray &package, int cmd, int sn);
    void dispatchSkyDrive(const QByteArray &package, int cmd, int sn, int farmid);
    void dispatchUser(const QByteArray &package, qint64 length, int cmd);

    IOByTcp *m_pIOByTcp_Business = nullptr;
    TablesProcess *m_pTablesProcess = nullptr;
    FileDownloadTable *m_pFileDownloadTable = nullptr;
    FileIDTable *m_pFileIDTable = nullptr;
    FileUploadTable *m_pFileUploadTable = nullptr;
    OrderTable *m_pOrderTable = nullptr;
    SubJobTable *m_pSubJobTable = nullptr;
    RendingOrderTable *m_pRendingOrderTable = nullptr;
    SkyDriveTable *m_pSkyDriveTable = nullptr;
    ProjectTable *m_pProjectTable = nullptr;
    QString m_strUserName;
    LinkFrames m_frames{this, &RecvProcess::slotRecvPackage};
};
