#pragma once
// What the builder and dispatcher tests share: the log lines the client writes, and a farm
// server on 127.0.0.1 that reads the packets a builder emits with its own frame parser.

#include "CommonFunc.h"
#include "FarmServer.h"
#include "LogCapture.h"

#include <QByteArray>
#include <QStringList>
#include <QTcpSocket>

// Collects every line written through CommonFunc::outputLog_Info while it lives, without the
// marker; every other message goes on.
struct ClientLog : LogCapture
{
    ClientLog()
        : LogCapture(PassOn::NotKept, marked(CommonFunc::logMarker()))
    {
    }
};

// A business farm server and one client socket to it: packets written here are cut, parsed and
// checked by the server exactly as it treats a real client's bytes.
class WireCheck
{
public:
    WireCheck();
    bool isReady() const;
    // Writes the packet and waits (bounded) until the server has recorded it; false on timeout.
    bool deliver(const QByteArray &packet, ReceivedFrame *frame);

    FarmServer server{FarmRole::Business};
    QTcpSocket socket;
};
