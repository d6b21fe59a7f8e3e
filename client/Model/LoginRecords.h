#pragma once
// The login reply and the farms it lists, and their JSON readers.

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One farm: the addresses and ports of its upload, download and web-disk file servers.
struct FarmLogin_c
{
    QString IP_U;
    QString IP_D;
    QString IP_W;
    int PORT_U = 0;
    int PORT_D = 0;
    int PORT_W = 0;
    int farmID = -1;  // -1: no farm
    bool isOfflineAble = false;
    bool isUsable = true;

    void readJson(QJsonObject obj);
};

// The business login reply.
struct RecvLogin_c
{
    QString nickname;  // also the user name of the transfer queues
    int user_type = 0;
    QString qq;
    qint64 user_id = 0;
    qint64 sessionId = 0;
    QString uuid;
    QList<FarmLogin_c> rows;  // replaced by a reply that carries "rows"
    qint64 logID = 0;

    void readJson(QJsonObject obj);
};

Q_DECLARE_METATYPE(FarmLogin_c)
Q_DECLARE_METATYPE(RecvLogin_c)

// Registers "FarmLogin_c", "QList<FarmLogin_c>" and "RecvLogin_c". Safe to call more than once.
void registerLoginRecordMetaTypes();
