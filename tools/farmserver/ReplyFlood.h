#pragma once
// A test hook of the local farm: plays a flood of replies on one session (the same frame, at most
// perSecond a second, written only while the session's own unsent bytes stay under maxUnsent, so
// that what waits after the flood waits in the client), then one marked reply.
//
//   auto *flood = new ReplyFlood(session, plan);   // a child of the session
//   connect(flood, &ReplyFlood::markedSent, ...);  // the flood is over, the marked reply written
//   flood->start();

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

class FarmSession;
class QTimer;

struct FloodPlan
{
    QByteArray frame;         // one reply frame, sent again and again
    int perSecond = 5000;
    int durationMs = 30000;
    QByteArray marked;        // written once the flood is over
    qint64 maxUnsent = 64 * 1024;   // the session's own unsent bytes (its socket's buffer is set so too)
};

class ReplyFlood : public QObject
{
    Q_OBJECT

public:
    ReplyFlood(FarmSession *session, FloodPlan plan);

    void start();
    qint64 framesSent() const { return m_sent; }

signals:
    // framesSent frames of the flood went before the marked reply.
    void markedSent(qint64 framesSent);

private:
    void tick();

    FarmSession *m_session;
    FloodPlan m_plan;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    qint64 m_sent = 0;
};
