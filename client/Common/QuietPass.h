#pragma once
// One pass of a scheduler that runs every few seconds. The daily-log lines written on this thread
// while the pass runs are held back, and reach the log only when they differ from the lines of the
// pass before: an idle queue logs its state once, not every three seconds, and every change is
// still logged whole.

#include <QString>
#include <QStringList>

class QuietPass
{
public:
    // `previous` holds the lines of the poller's last pass; the poller keeps it between passes.
    explicit QuietPass(QStringList &previous);
    ~QuietPass();

    QuietPass(const QuietPass &) = delete;
    QuietPass &operator=(const QuietPass &) = delete;

    // Called by the daily-log function: true when a pass on this thread took the line.
    static bool hold(const QString &text);

private:
    QStringList &m_previous;
    QStringList m_lines;
    QuietPass *m_outer;
};
