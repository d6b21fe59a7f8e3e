// The state of a list's text row and the time-out of an unanswered page request.
//
//                 showRefreshing
//   Rows/Empty/NotFound ───────────> Refreshing ──(time-out on the clock)──> TimedOut
//          ^                            │   ^                                  │ │
//          │       showPage(n, search)  │   └──────── showRefreshing ──────────┘ │
//          └────────────────────────────┴────────────── showPage ────────────────┘
//
// showRefused (the farm answered no) leads to Refused from any state; showPage and showRefreshing
// leave it like the time-out.
//
// showPage picks Rows (n > 0), NotFound (n = 0 after a search or filter) or Empty (n = 0).

#include "ListStatusRow.h"

#include "SteadyClock.h"

#include <QElapsedTimer>

ListStatusRow::ListStatusRow(const QString &emptyText, QObject *parent)
    : QObject(parent)
    , m_emptyText(emptyText)
    , m_clock(&steadyMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ListStatusRow::checkTimeout);
}

QString ListStatusRow::text(State state) const
{
    if (state == Refused && !m_reason.isEmpty())
        return m_reason;
    const auto own = m_texts.constFind(int(state));
    if (own != m_texts.constEnd())
        return own.value();
    switch (state) {
    case Refreshing: return tr("正在刷新……");
    case Empty: return m_emptyText;
    case NotFound: return tr("没有查询到符合条件的记录");
    case TimedOut: return tr("刷新超时，请检查网络后重试");
    case Refused: return tr("刷新失败，请稍后重试");
    case Rows: break;
    }
    return QString();
}

void ListStatusRow::setText(State state, const QString &text)
{
    m_texts.insert(int(state), text);
}

void ListStatusRow::showRefreshing()
{
    m_requestedAt = now();
    m_timer.start(m_timeoutMs);
    moveTo(Refreshing);
}

void ListStatusRow::showPage(int rows, bool searched)
{
    m_timer.stop();
    moveTo(rows > 0 ? Rows : searched ? NotFound : Empty);
}

void ListStatusRow::showFailed()
{
    m_timer.stop();
    moveTo(TimedOut);
}

void ListStatusRow::showRefused(const QString &reason)
{
    m_timer.stop();
    const bool changed = m_state != Refused || m_reason != reason;
    m_reason = reason;
    if (m_state == Refused && changed)
        emit stateChanged(Refused);   // a new reason still repaints the row
    moveTo(Refused);
}

void ListStatusRow::checkTimeout()
{
    if (m_state != Refreshing)
        return;
    const qint64 waited = now() - m_requestedAt;
    if (waited >= m_timeoutMs) {
        m_timer.stop();
        moveTo(TimedOut);
        return;
    }
    // The timer ran ahead of the clock: wait for the rest (a clock set back waits once more in full).
    m_timer.start(int(qBound<qint64>(1, m_timeoutMs - waited, m_timeoutMs)));
}

void ListStatusRow::setClock(std::function<qint64()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<qint64()>(&steadyMs);
}

void ListStatusRow::setTimeout(int ms)
{
    m_timeoutMs = qMax(ms, 0);
}

void ListStatusRow::moveTo(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

qint64 ListStatusRow::now() const
{
    return m_clock();
}
