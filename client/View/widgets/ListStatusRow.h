#pragma once
// What a list shows instead of its rows: the refreshing row while a page request is out, the
// empty list, nothing found for a search or filter, a time-out when a request has gone
// unanswered for 30 s, and a request the farm answered with a refusal. The list paints the state; this object keeps it, its texts and the clock.

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class ListStatusRow : public QObject
{
    Q_OBJECT
public:
    enum State { Rows, Refreshing, Empty, NotFound, TimedOut, Refused };
    Q_ENUM(State)

    static constexpr int kTimeoutMs = 30000;

    // emptyText: what the list says when it has nothing (the lists word it differently).
    explicit ListStatusRow(const QString &emptyText, QObject *parent = nullptr);

    State state() const { return m_state; }
    // Refreshing, timed out or refused: the table holds one text row and takes no clicks.
    bool waitsForPage() const { return m_state == Refreshing || m_state == TimedOut || m_state == Refused; }
    // Timed out or refused: the request is over without a page; a retry may ask again.
    bool failed() const { return m_state == TimedOut || m_state == Refused; }
    bool showsNoRows() const { return m_state == Empty || m_state == NotFound; }
    // The text of the state; empty for rows.
    QString text() const { return text(m_state); }
    QString text(State state) const;
    // A list that words a state its own way (the web disks say "没有找到" for nothing found and for a time-out).
    void setText(State state, const QString &text);

    // A page request went out: the refreshing row, and the time-out starts again.
    void showRefreshing();
    // A page arrived with this many rows; searched: a search or filter chose them.
    void showPage(int rows, bool searched);
    // The request was refused: the time-out's row at once, with its retry.
    void showFailed();
    // The farm answered and refused: its own reason when it gave one, else the plain failure text.
    // Unlike the time-out it does not blame the network.
    void showRefused(const QString &reason = QString());
    // A refreshing row older than the time-out on the clock becomes the time-out text.
    void checkTimeout();

    // Milliseconds of a steady clock and the time-out; tests pass their own.
    void setClock(std::function<qint64()> clock);
    void setTimeout(int ms);

signals:
    void stateChanged(ListStatusRow::State state);

private:
    void moveTo(State state);
    qint64 now() const;

    State m_state = Rows;
    QString m_emptyText;
    QHash<int, QString> m_texts;  // the list's own wording, by state
    QString m_reason;             // the farm's words for the latest refusal
    std::function<qint64()> m_clock;
    int m_timeoutMs = kTimeoutMs;
    qint64 m_requestedAt = 0;
    QTimer m_timer;
};
