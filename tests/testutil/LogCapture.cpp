#include "LogCapture.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QVector>

#include <algorithm>

namespace {

struct Captures
{
    // Recursive: a message raised on the thread that holds it (by a take, or by the handler before)
    // comes back through the handler.
    QRecursiveMutex mutex;
    QVector<LogCapture *> live;          // oldest first
    QtMessageHandler before = nullptr;   // installed when the first capture came
};

// Never destroyed: a thread that logs as the program ends still finds the lock.
Captures &captures()
{
    static Captures *const shared = new Captures;
    return *shared;
}

} // namespace

LogCapture::LogCapture(PassOn passOn, Take take, int cutAt)
    : m_passOn(passOn)
    , m_take(std::move(take))
    , m_cutAt(cutAt)
{
    Captures &shared = captures();
    QMutexLocker lock(&shared.mutex);
    if (shared.live.isEmpty()) {
        const QtMessageHandler previous = qInstallMessageHandler(&LogCapture::handle);
        // Ours still there (someone else put it back): what it passed on to stays.
        if (previous != &LogCapture::handle)
            shared.before = previous;
    }
    shared.live.append(this);
}

LogCapture::~LogCapture()
{
    Captures &shared = captures();
    QMutexLocker lock(&shared.mutex);
    shared.live.removeOne(this);
    if (shared.live.isEmpty())
        qInstallMessageHandler(shared.before);
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Captures &shared = captures();
    QMutexLocker lock(&shared.mutex);
    // A thread that read this handler just before the last capture went finds none: the message
    // goes where it would have gone without them.
    QString message = text;   // as it goes on: cut by a capture that cuts it
    for (auto at = shared.live.crbegin(); at != shared.live.crend(); ++at) {
        LogCapture *capture = *at;
        const std::optional<QString> kept = capture->m_take ? capture->m_take(type, context, message) : message;
        if (kept)
            capture->m_lines.append(*kept);
        const bool goesOn = capture->m_passOn == PassOn::All || (capture->m_passOn == PassOn::NotKept && !kept)
                            || (capture->m_passOn == PassOn::NonDebug && type != QtDebugMsg);
        if (!goesOn)
            return;
        if (capture->m_cutAt > 0 && message.size() > capture->m_cutAt)
            message = message.left(capture->m_cutAt) + QStringLiteral("… (%1 characters)").arg(text.size());
    }
    if (shared.before)
        shared.before(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&captures().mutex);
    return m_lines;
}

QStringList LogCapture::linesWith(const QString &text) const
{
    QMutexLocker lock(&captures().mutex);
    return m_lines.filter(text);
}

bool LogCapture::anyContains(const QString &text) const
{
    QMutexLocker lock(&captures().mutex);
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const QString &line) { return line.contains(text); });
}

void LogCapture::clear()
{
    QMutexLocker lock(&captures().mutex);
    m_lines.clear();
}

LogCapture::Take LogCapture::marked(const QString &marker)
{
    return [marker](QtMsgType, const QMessageLogContext &, const QString &text) -> std::optional<QString> {
        const bool quoted = text.startsWith(QLatin1Char('"')) && QStringView(text).mid(1).startsWith(marker);
        if (!quoted && !text.startsWith(marker))
            return std::nullopt;
        QString line = text.mid((quoted ? 1 : 0) + marker.size());
        if (quoted && line.endsWith(QLatin1Char('"')))
            line.chop(1);
        return line;
    };
}
