/*
 * Polls for policy changes in two stages: a cheap comparison of a change count, then one of the
 * policy values themselves, with a signal only when those differ. The constructor takes the
 * starting state, so earlier changes are not reported, and checkNow works without the timer too.
 */
#include "CPolicyWatch.h"

#include "CMainControl.h"
#include "CRegHelper.h"
#include "Registry.h"

CPolicyWatch::CPolicyWatch(int intervalMs, QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CPolicyWatch::checkNow);
    // Count first, then values: a write between the two moves the count, so the next tick looks
    // again.
    m_changeCount = platform::RegistryStore().generation(platform::RegHive::CurrentUser);
    m_snapshot = snapshot();
}

void CPolicyWatch::start()
{
    m_timer.start();
}

void CPolicyWatch::stop()
{
    m_timer.stop();
}

QByteArray CPolicyWatch::snapshot() const
{
    QByteArray out;
    for (const QString &name : {CMainControl::kPriorityOn, CMainControl::kProfileContent}) {
        quint32 type = 0;
        QByteArray data;
        // A missing value leaves only "|", while an empty one of type 1 gives "1:0:|", so the two
        // differ.
        if (CRegHelper::readValue(CMainControl::kPolicyKey, name, &type, &data))
            out += QByteArray::number(type) + ':' + QByteArray::number(data.size()) + ':' + data;
        out += '|';
    }
    return out;
}

bool CPolicyWatch::checkNow()
{
    const quint64 count = platform::RegistryStore().generation(platform::RegHive::CurrentUser);
    if (count == m_changeCount)
        return false;
    m_changeCount = count;
    const QByteArray now = snapshot();
    if (now == m_snapshot)
        return false;
    m_snapshot = now;
    emit policyChanged();
    return true;
}
