#include "TOperationGuard.h"

#include "TBoardState.h"

TOperationGuard::Scope::Scope(TOperationGuard& guard, const QString& name) : m_guard(guard)
{
    if (m_guard.Busy()) {
        if (m_guard.m_refused)
            m_guard.m_refused(name, m_guard.m_running);
        return;
    }
    // An unnamed operation still holds the guard.
    m_guard.m_running = name.isEmpty() ? QStringLiteral("An operation") : name;
    m_acquired = true;
    m_guard.Show();
}

TOperationGuard::Scope::~Scope()
{
    if (!m_acquired)
        return;
    m_guard.m_running.clear();
    m_guard.Show();
    if (m_guard.m_released)
        m_guard.m_released();
}

void TOperationGuard::Show()
{
    if (m_state)
        m_state->SetOperation(m_running);
}
