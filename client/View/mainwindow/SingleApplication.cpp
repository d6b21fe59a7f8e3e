#include "SingleApplication.h"

#include "InstanceGuard.h"

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_guard(new InstanceGuard(InstanceGuard::defaultName(), this))
{
    m_anotherAnswered = m_guard->start() == InstanceGuard::Outcome::AnotherAnswered;
    connect(m_guard, &InstanceGuard::showUp, this, &SingleApplication::showUp);
}

SingleApplication::~SingleApplication() = default;
