#pragma once
// Reply dispatcher of every farm's upload links: only their file-server login reply is acted on
// (the upload negotiation travels on the web-disk link).

#include "LinkFrames.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class FarmLink_c;
class IOByTcp_Upload;
class LoginTable;
class TablesProcess;

class RecvProcess_FileUpload : public QObject
{
    Q_OBJECT

public:
    RecvProcess_FileUpload(TablesProcess *tables, QObject *parent = nullptr);
    RecvProcess_FileUpload(LoginTable *loginTable, QObject *parent = nullptr);

    void setUserName(QString name) { m_userName = std::move(name); }

signals:
    void signalRecvLoginData_FileUpload(QByteArray data, int farmid, int index);

public slots:
    void slotSetLink(int farmid, int index);
    void slotSetFarmLinkDisconnected(FarmLink_c farmlink);
    void slotRecvPackage_FileUpload(QByteArray package, qlonglong length, int farmid, int index);

private:
    TablesProcess *m_tables = nullptr;
    LoginTable *m_loginTable = nullptr;
    IOByTcp_Upload *m_link = nullptr;
    LinkFrames m_frames{this, &RecvProcess_FileUpload::slotRecvPackage_FileUpload};
    QString m_userName;
};
