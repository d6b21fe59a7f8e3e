/*
 * Gathers a thread's log lines during a pass and writes them at its end if they changed.
 */
#include "QuietPass.h"

#include "CommonFunc.h"

namespace {
thread_local QuietPass *t_pass = nullptr;
} // namespace

QuietPass::QuietPass(QStringList &previous)
    : m_previous(previous)
    , m_outer(t_pass)
{
    t_pass = this;
}

QuietPass::~QuietPass()
{
    // Restored first, or hold() would take the lines written below into this pass again.
    t_pass = m_outer;
    if (m_lines == m_previous)
        return;
    m_previous = m_lines;
    for (const QString &line : qAsConst(m_lines))
        CommonFunc::outputLog_Info(line);
}

bool QuietPass::hold(const QString &text)
{
    if (!t_pass)
        return false;
    t_pass->m_lines << text;
    return true;
}
