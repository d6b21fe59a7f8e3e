/*
 * Keeps the process-wide tally of connection results behind one mutex, so any thread may record or
 * read it. Readers get copies, and clearing failures leaves the held count alone.
 */
#include "Wiring.h"

#include "CommonFunc.h"

#include <QMetaType>
#include <QVector>
#include <QMutex>

namespace {

constexpr int kKeptFailures = 1000;

QMutex g_mutex;
int g_held = 0;
int g_failed = 0;
QStringList g_failures;

} // namespace

namespace wiring {

int heldCount()
{
    QMutexLocker lock(&g_mutex);
    return g_held;
}

int failureCount()
{
    QMutexLocker lock(&g_mutex);
    return g_failed;
}

QStringList failures()
{
    QMutexLocker lock(&g_mutex);
    return g_failures;
}

void clearFailures()
{
    QMutexLocker lock(&g_mutex);
    g_failed = 0;
    g_failures.clear();
}

bool record(bool ok, const char *where, const QString &why)
{
    const QString text = QString::fromUtf8(where ? where : "?") + QStringLiteral(": ") + why;
    {
        QMutexLocker lock(&g_mutex);
        if (ok) {
            ++g_held;
            return true;
        }
        ++g_failed;
        g_failures.append(text);
        // Only the texts are capped: after 1001 failures the count says 1001 and the list holds
        // 1000.
        if (g_failures.size() > kKeptFailures)
            g_failures.removeFirst();
    }
    // Logged after the lock is released, so slow logging does not hold up other threads' records.
    CommonFunc::outputLog_Info(QStringLiteral("wire failed: ") + text);
    return false;
}

QString unqueueableArgument(const QMetaMethod &signal)
{
    // A signal without parameters skips the loop and counts as queueable.
    for (int i = 0; i < signal.parameterCount(); ++i) {
        if (signal.parameterType(i) == QMetaType::UnknownType)
            return QString::fromLatin1(signal.parameterTypes().value(i));
    }
    return QString();
}

} // namespace wiring
