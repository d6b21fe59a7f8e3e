#pragma once
// Typed connections. Every join between the client's parts goes through wire(): pointers to
// members (the compiler checks names and argument types), Qt::UniqueConnection (wiring again after
// a second login adds nothing), and a recorded result that tests read back, so a connect that
// cannot hold fails a test instead of going quiet.
//
// A wiring table is a list of rows, one wire() call each:
//
//   const int failed = wireTable({
//       wire(form, &Form::signalSave, ctrl, &Ctrl::slotSave, Qt::QueuedConnection, "settings: save"),
//       wire(ctrl, &Ctrl::signalSaved, form, &Form::slotSaved, Qt::QueuedConnection, "settings: saved"),
//   });

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <type_traits>

namespace wiring {

// The process-wide record of wire() results.
int heldCount();
int failureCount();
// "where: why" for every connect that did not hold, oldest first (the newest 1000 are kept).
QStringList failures();
void clearFailures();

// Counts a result (logging a failure) and returns ok.
bool record(bool ok, const char *where, const QString &why = QString());

// Empty when every argument of signal can travel through a queued connection; otherwise the
// first type that cannot.
QString unqueueableArgument(const QMetaMethod &signal);

} // namespace wiring

namespace wiring {
// Made: a new connection; AlreadyHeld: the same join was there (the unique rule keeps it).
enum class Outcome { Made, AlreadyHeld, Failed };
} // namespace wiring

// wire() that also tells a new connection from one already in place.
template <typename Src, typename Signal, typename Dst, typename Slot>
wiring::Outcome wireOnce(const Src *src, Signal signal, const Dst *dst, Slot slot, Qt::ConnectionType type,
                         const char *where)
{
    static_assert(std::is_base_of<QObject, Src>::value && std::is_base_of<QObject, Dst>::value,
                  "wire joins two QObjects");
    static_assert(std::is_member_function_pointer<Signal>::value && std::is_member_function_pointer<Slot>::value,
                  "wire joins a signal to a member slot or signal (no functors: they cannot be unique)");
    using wiring::Outcome;
    if (!src || !dst) {
        wiring::record(false, where, QStringLiteral("sender or receiver missing"));
        return Outcome::Failed;
    }
    const QMetaMethod sig = QMetaMethod::fromSignal(signal);
    if (!sig.isValid()) {
        wiring::record(false, where, QStringLiteral("not a signal"));
        return Outcome::Failed;
    }
    const bool crossThread = src->thread() != dst->thread();
    if (type == Qt::BlockingQueuedConnection && !crossThread) {
        wiring::record(false, where, QStringLiteral("blocking connection within one thread"));
        return Outcome::Failed;
    }
    // UniqueConnection refuses a second copy of a join that exists: the first one still holds.
    const QMetaObject::Connection made =
        QObject::connect(src, signal, dst, slot, static_cast<Qt::ConnectionType>(type | Qt::UniqueConnection));
    const bool queued = type == Qt::QueuedConnection || type == Qt::BlockingQueuedConnection
                        || (type == Qt::AutoConnection && crossThread);
    if (queued) {
        // Registers the argument types that are declared to the meta-type system, as a queued
        // connect does, so that only types nobody declared are reported.
        QtPrivate::ConnectionTypes<typename QtPrivate::FunctionPointer<Signal>::Arguments>::types();
        const QString bad = wiring::unqueueableArgument(sig);
        if (!bad.isEmpty()) {
            wiring::record(false, where, QStringLiteral("argument type not registered: ") + bad);
            return Outcome::Failed;
        }
    }
    wiring::record(true, where);
    return made ? Outcome::Made : Outcome::AlreadyHeld;
}

template <typename Src, typename Signal, typename Dst, typename Slot>
bool wire(const Src *src, Signal signal, const Dst *dst, Slot slot, Qt::ConnectionType type, const char *where)
{
    return wireOnce(src, signal, dst, slot, type, where) != wiring::Outcome::Failed;
}

// Runs a table of wire() rows; returns how many did not hold.
inline int wireTable(std::initializer_list<bool> rows)
{
    int failed = 0;
    for (bool ok : rows)
        failed += ok ? 0 : 1;
    return failed;
}
