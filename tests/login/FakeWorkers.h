/*
 * Looks up a link in a LoginTable, sends a login packet over it and turns the matching answer into
 * a signal. A slotSetLink call has to come before the login on the same link, because only
 * attach() connects the link's incoming packets. The kind given at construction picks both the
 * link looked up and the signal emitted, so one worker serves one kind of link. The public lists
 * and counters only grow, for a test to read afterwards.
 */
#pragma once
// Stand-ins for the link-specific request builders and reply receivers, with the slot and signal
// signatures the start-up joins to LoginProcess: they send the file-server login on the right link and pass
// its reply back, and record what LoginProcess told them.

#include "IOByTcp.h"
#include "IOByTcp_Upload.h"
#include "LoginTable.h"
#include "PackageHead.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>

class FakeWorker : public QObject
{
    Q_OBJECT
public:
    explicit FakeWorker(LoginTable *table, int kind) : m_table(table), m_kind(kind) {}

    QList<int> onlineFarms;
    QList<int> offlineFarms;
    int businessOnline = 0;
    int businessOffline = 0;
    QList<int> detachedFarms;
    // Farm id and index of each slotSetLink call, noted even when the table has no such link.
    QList<QPair<int, int>> attached;

public slots:
    // Builders.
    void slotSetLink(int farmid, int index) { attach(farmid, index); }
    void slotSetLink(int farmid) { attach(farmid, 0); }
    // The last argument is the connect type put in the packet, while the link comes from m_kind;
    // the slot called has to fit the worker's kind.
    void slotFileUploadLogin(QString code, int farmid, int index) { sendLogin(code, farmid, index, 1); }
    void slotFileDownLoadLogin(QString code, int farmid) { sendLogin(code, farmid, 0, 2); }
    void slotFileDiskLogin(QString code, int farmid) { sendLogin(code, farmid, 0, 3); }
    void slotOnlineSet_farm(int farmid) { onlineFarms << farmid; }
    void slotOfflineSet_farm(int farmid) { offlineFarms << farmid; }
    void slotOnlineSet_business() { ++businessOnline; }
    void slotOfflineSet_business() { ++businessOffline; }
    void slotSetFarmLinkDisconnected(FarmLink_c farm) { detachedFarms << farm.getFarmId(); }

signals:
    // Receivers.
    void signalRecvLoginData_FileUpload(QByteArray data, int farmid, int index);
    void signalRecvLoginData_FileDownload(QByteArray data, int farmid);
    void signalRecvLoginData_WebDisk(QByteArray data, int farmid);

private:
    // Only kind 1 uses the index. Kind 2 gives the download link and any other value the web disk
    // link.
    QObject *link(int farmid, int index) const
    {
        if (m_kind == 1)
            return m_table->getIOByTcp_FileUpload(farmid, index);
        return m_kind == 2 ? m_table->getIOByTcp_FileDownload(farmid) : m_table->getIOByTcp_WebDisk(farmid);
    }

    void attach(int farmid, int index)
    {
        attached << qMakePair(farmid, index);
        auto *io = qobject_cast<IOByTcp *>(link(farmid, index));
        if (!io)
            return;
        // With this as context the handler runs in the worker's thread and is disconnected when
        // the worker is destroyed. Each attach() adds another connection, so attaching the same
        // link twice would emit each reply twice.
        connect(io, &IOByTcp::signalRecvPackage, this, [this](QByteArray data, qlonglong length, int f, int i) {
            RecvPackageHead_c head;
            head.fromByteArray(data);
            if (head.nModule != 10 || head.nCmd != 1001)
                return;
            const QByteArray packet = data.left(int(length));
            if (m_kind == 1)
                emit signalRecvLoginData_FileUpload(packet, f, i);
            else if (m_kind == 2)
                emit signalRecvLoginData_FileDownload(packet, f);
            else
                emit signalRecvLoginData_WebDisk(packet, f);
        });
    }

    void sendLogin(const QString &code, int farmid, int index, int connectType)
    {
        QObject *io = link(farmid, index);
        if (!io)
            return;
        QJsonObject body;
        body.insert(QStringLiteral("code"), code);
        body.insert(QStringLiteral("connectType"), connectType);
        const QByteArray packet = buildRequestPacket(10, 1001, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // Queued, so the slot runs in the thread of the link object. It is found by name at run
        // time: the name and argument types must match its declaration, and the types must be
        // known to Qt's meta-type system, or the call fails without a compile error.
        QMetaObject::invokeMethod(io, "slotSendData", Qt::QueuedConnection, Q_ARG(QByteArray, packet),
                                  Q_ARG(qlonglong, packet.size()), Q_ARG(sendType_e, SEND_TYPE_REQUEST),
                                  Q_ARG(int, farmid), Q_ARG(int, index),
                                  Q_ARG(farmLinkType_e, farmLinkType_e(connectType)));
    }

    // Not owned; it has to outlive the worker's last slot call.
    LoginTable *m_table;
    int m_kind;
};
