#pragma once
// A raw socket client for the tests that talk to the local farm byte for byte: it sends request
// bytes as they are and cuts the reply frames the farm writes, with the client's own frame cutter.
// The farm runs on the test's thread, so every wait keeps its event loop going.

#include "FrameCutter.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

#include <functional>

class RawFrameClient
{
public:
    RawFrameClient();

    bool connectTo(quint16 port);
    void send(const QByteArray &bytes);
    // Sends `request` (nothing when empty: a push is awaited) and collects frames until `n` came
    // or `waitMs` passed; frames that came before are dropped.
    QList<QByteArray> exchange(const QByteArray &request, int n = 1, int waitMs = 5000);
    // Waits until `n` frames came since the last exchange (or since connecting), or `waitMs`
    // passed, and returns them all: a wait for more than must come shows that none did.
    QList<QByteArray> waitForFrames(int n, int waitMs = 5000);
    QList<QByteArray> frames() const { return m_frames; }
    // From now on each frame goes to `handler` as it arrives, and exchange collects nothing.
    void routeFrames(std::function<void(const QByteArray &)> handler);
    QTcpSocket &socket() { return m_socket; }

private:
    void readFrames();

    QTcpSocket m_socket;
    FrameCutter m_cutter{FrameCutter::kReplyHeaderSize};
    QList<QByteArray> m_frames;
    std::function<void(const QByteArray &)> m_handler;
};

// An expected frame: the header written out in hex, then the body as it stands.
inline QByteArray golden(const char *headerHex, const char *body)
{
    return QByteArray::fromHex(headerHex) + QByteArray(body);
}
