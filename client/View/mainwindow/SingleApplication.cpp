/*
 * Starts the instance guard while the application object is being built, keeps its outcome for
 * later queries, and forwards its wake-up signal.
 */
#include "SingleApplication.h"

#include "InstanceGuard.h"

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    QString why;
    m_guard = new InstanceGuard(InstanceGuard::defaultName(&why), this);
    m_anotherAnswered = m_guard->start() == InstanceGuard::Outcome::AnotherAnswered;
    // The reason in why is kept only when the guard itself reports a problem; alone it leaves
    // m_instanceProblem empty.
    if (!m_guard->problem().isEmpty())
        m_instanceProblem = why.isEmpty() ? m_guard->problem() : m_guard->problem() + QStringLiteral("：") + why;
    connect(m_guard, &InstanceGuard::showUp, this, &SingleApplication::showUp);
}

// The guard is a QObject child of this object, which deletes it.
SingleApplication::~SingleApplication() = default;

bool SingleApplication::instanceListening() const
{
    return m_guard->isListening();
}
