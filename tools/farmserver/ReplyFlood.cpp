#include "ReplyFlood.h"

#include "FarmSession.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int kTickMs = 2;
}

ReplyFlood::ReplyFlood(FarmSession *session, FloodPlan plan)
    : QObject(session)
    , m_session(session)
    , m_plan(std::move(plan))
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &ReplyFlood::tick);
}

void ReplyFlood::start()
{
    // The farm's own buffers small: the client's reading paces the flood.
    if (auto *socket = m_session->findChild<QTcpSocket *>())
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(m_plan.maxUnsent));
    m_sent = 0;
    m_clock.start();
    m_timer->start();
    tick();
}

// What is due by now, as much of it as the session's buffer takes: a client that is behind takes
// the frames due as it catches up, never more than perSecond on average.
void ReplyFlood::tick()
{
    const qint64 elapsed = m_clock.elapsed();
    auto *socket = m_session->findChild<QTcpSocket *>();
    if (!socket || !m_session->isOpen()) {
        m_timer->stop();
        return;
    }
    if (elapsed >= m_plan.durationMs) {
        m_timer->stop();
        m_session->sendRaw(m_plan.marked);
        emit markedSent(m_sent);
        return;
    }
    const qint64 due = qint64(m_plan.perSecond) * elapsed / 1000;
    const qint64 frameBytes = qMax(1, m_plan.frame.size());
    const qint64 room = (m_plan.maxUnsent - socket->bytesToWrite()) / frameBytes;
    const qint64 n = qMin(due - m_sent, room);
    if (n <= 0)
        return;   // nothing due, or the client is behind: the frames wait for room
    QByteArray batch;
    batch.reserve(int(n * frameBytes));
    for (qint64 i = 0; i < n; ++i)
        batch += m_plan.frame;
    m_session->sendRaw(batch);
    m_sent += n;
}
