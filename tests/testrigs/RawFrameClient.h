#pragma once
// A raw socket client for the farm's golden-bytes tests: it sends request bytes as they are and
// cuts the reply frames the farm writes, with the client's own frame cutter.

#include "FrameCutter.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

class RawFrameClient
{
public:
    bool connectTo(quint16 port);
    // Sends `request` (nothing when empty: a push is awaited) and collects frames until `n` came
    // or `waitMs` passed; the server runs on this thread, so the wait keeps its event loop going.
    QList<QByteArray> exchange(const QByteArray &request, int n = 1, int waitMs = 5000);

private:
    QTcpSocket m_socket;
    FrameCutter m_cutter{FrameCutter::kReplyHeaderSize};
    QList<QByteArray> m_frames;
};

// An expected frame: the header written out in hex, then the body as it stands.
inline QByteArray golden(const char *headerHex, const char *body)
{
    return QByteArray::fromHex(headerHex) + QByteArray(body);
}
