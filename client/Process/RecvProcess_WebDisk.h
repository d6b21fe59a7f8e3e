#pragma once
// Reply dispatcher of every farm's web-disk link: the link login reply, the web-disk and Maya
// drive listings (late replies dropped by sequence number) and the client side of the upload
// negotiation (asks, chunk acknowledgements, the farm's end-of-upload check).

#include "LinkFrames.h"
#include "TransferRecords.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class FarmLink_c;
class FileUploadTable;
class IOByTcp;
class LoginTable;
class ProjectTable;
class SkyDriveTable;
class TablesProcess;

class RecvProcess_WebDisk : public QObject
{
    Q_OBJECT

public:
    // Error number of a record whose ask reply named a start that is no byte of the file (before its
    // beginning, a fraction, beyond the 64-bit range).
    static constexpr int kBadStartPoint = 600001;
    // Error number of a record whose go-ahead named another operation than the upload asked for.
    static constexpr int kBadGoAhead = 600002;

    RecvProcess_WebDisk(TablesProcess *tables, QObject *parent = nullptr);
    RecvProcess_WebDisk(FileUploadTable *uploadTable, LoginTable *loginTable, SkyDriveTable *skyDrive,
                        ProjectTable *projects, QObject *parent = nullptr);

    void setUserName(QString name);
    void processPackage(QByteArray package, qint64 length, int farmid);
    void processRecvedUploadFilePackage(int sn, QByteArray package, qint64 length, int farmid);

signals:
    void signalRecvLoginData_WebDisk(QByteArray data, int farmid);
    void signalRecvSkyDriveData(QByteArray data, int farmid);
    void signalRecvSkyDriveData_offline(QByteArray data, int farmid);
    void signalRecvSkyDriveData_offline_result(QByteArray data, int farmid);
    void signalRecvAccountData(QByteArray data);
    void signalRecvAnnouncementData(QByteArray data);
    void signalRecvMsgCenterData(QByteArray data);
    void signalRecvMsgDel(QByteArray data);
    void signalProjectIsEnd(QString projectnum);
    void signalshowTrayMsg(int type);

    void signalRecvFileUploadRequest(FileUploadMsg_c msg);
    void signalUploadFinished(int farmid, FileUploadMsg_c msg);
    void signalUploadRequestError(int farmid, FileUploadMsg_c msg);
    void signalRecvFileUploadError(int id);
    void signalSkyDriveFull(QString ordernum);
    void signalRecvUploadProjectFileData(QByteArray data, int farmid);
    void signalRecvUploadCancel(QByteArray data, int farmid);

public slots:
    void slotSetLink(int farmid);
    void slotSetFarmLinkDisconnected(FarmLink_c farmlink);
    void slotRecvPackage_WebDisk(QByteArray package, qlonglong length, int farmid, int index);

private:
    void onAskReply(int cmd, int state, qint64 fileId, int kind, qint64 startPoint, const QString &badStart,
                    int operation, int farmid);
    void onChunkAck(int state, int okState, qint64 fileId, int kind, int farmid);
    void onEndCheck(int cmd, int state, qint64 fileId, int kind, int farmid);

    TablesProcess *m_tables = nullptr;
    FileUploadTable *m_uploadTable = nullptr;
    LoginTable *m_loginTable = nullptr;
    SkyDriveTable *m_skyDrive = nullptr;
    ProjectTable *m_projects = nullptr;
    IOByTcp *m_link = nullptr;
    LinkFrames m_frames{this, &RecvProcess_WebDisk::slotRecvPackage_WebDisk};
    QMutex m_nameMutex;
    QString m_userName;
};
