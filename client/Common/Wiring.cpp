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
        if (g_failures.size() > kKeptFailures)
            g_failures.removeFirst();
    }
    CommonFunc::outputLog_Info(QStringLiteral("wire failed: ") + text);
    return false;
}

QString unqueueableArgument(const QMetaMethod &signal)
{
    for (int i = 0; i < signal.parameterCount(); ++i) {
        if (signal.parameterType(i) == QMetaType::UnknownType)
            return QString::fromLatin1(signal.parameterTypes().value(i));
    }
    return QString();
}

namespace {

// The method called name whose arguments are exactly types (by meta-type id); -1 when none.
int findMethod(const QMetaObject *mo, const QByteArray &name, const QVector<int> &types, bool signalOnly)
{
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != name || (signalOnly && m.methodType() != QMetaMethod::Signal))
            continue;
        if (m.methodType() != QMetaMethod::Signal && m.methodType() != QMetaMethod::Slot)
            continue;
        if (m.parameterCount() != types.size())
            continue;
        bool same = true;
        for (int a = 0; a < types.size() && same; ++a)
            same = m.parameterType(a) == types.at(a);
        if (same)
            return i;
    }
    return -1;
}

} // namespace

Outcome wireNamed(const QObject *src, const char *signal, const char *argumentTypes, const QObject *dst,
                  const char *slot, Qt::ConnectionType type, const char *where)
{
    if (!src || !dst) {
        record(false, where, QStringLiteral("sender or receiver missing"));
        return Outcome::Failed;
    }
    QVector<int> types;
    const QByteArray list = QByteArray(argumentTypes ? argumentTypes : "").trimmed();
    if (!list.isEmpty()) {
        for (const QByteArray &t : list.split(',')) {
            const int id = QMetaType::type(QMetaObject::normalizedType(t.trimmed().constData()).constData());
            if (id == QMetaType::UnknownType) {
                record(false, where, QStringLiteral("argument type not registered: ") + QString::fromLatin1(t.trimmed()));
                return Outcome::Failed;
            }
            types.append(id);
        }
    }
    const int s = findMethod(src->metaObject(), QByteArray(signal), types, true);
    if (s < 0) {
        record(false, where, QStringLiteral("no signal %1(%2) on %3")
                                 .arg(QString::fromLatin1(signal), QString::fromLatin1(list),
                                      QString::fromLatin1(src->metaObject()->className())));
        return Outcome::Failed;
    }
    const int r = findMethod(dst->metaObject(), QByteArray(slot), types, false);
    if (r < 0) {
        record(false, where, QStringLiteral("no slot %1(%2) on %3")
                                 .arg(QString::fromLatin1(slot), QString::fromLatin1(list),
                                      QString::fromLatin1(dst->metaObject()->className())));
        return Outcome::Failed;
    }
    const QMetaMethod sigMethod = src->metaObject()->method(s);
    const QMetaMethod slotMethod = dst->metaObject()->method(r);
    const bool crossThread = src->thread() != dst->thread();
    if (type == Qt::BlockingQueuedConnection && !crossThread) {
        record(false, where, QStringLiteral("blocking connection within one thread"));
        return Outcome::Failed;
    }
    const QMetaObject::Connection c =
        QObject::connect(src, sigMethod, dst, slotMethod, static_cast<Qt::ConnectionType>(type | Qt::UniqueConnection));
    record(true, where);
    // Everything above matched, so a refused connect is the unique rule keeping the first copy.
    return c ? Outcome::Made : Outcome::AlreadyHeld;
}

} // namespace wiring
