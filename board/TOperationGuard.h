#pragma once

#include <QString>

#include <functional>

class TBoardState;

// Lets one long operation run at a time. Every operation lets the window
// handle its events while it waits, so a click can start a second one in
// the middle of the first: a firmware update inside a block stream, or the
// device dialog opening the port the programming tool is using. Whoever
// starts an operation holds a Scope; a Scope taken while another is held
// is refused, and the refusal is reported once through the handler.
class TOperationGuard
{
public:
    bool Busy() const { return !m_running.isEmpty(); }
    // Name of the operation that holds the guard; empty while none does.
    const QString& Running() const { return m_running; }

    // Called with the refused and the running operation's names.
    void SetRefusedHandler(std::function<void(const QString& refused, const QString& running)> h)
    {
        m_refused = std::move(h);
    }
    // The state that shows which operation runs; none by default.
    void SetState(TBoardState* state) { m_state = state; }
    // Called each time the guard becomes free again.
    void SetReleasedHandler(std::function<void()> handler) { m_released = std::move(handler); }

    class Scope
    {
    public:
        Scope(TOperationGuard& guard, const QString& name);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // False when another operation held the guard: do nothing then.
        bool Acquired() const { return m_acquired; }
        explicit operator bool() const { return m_acquired; }

    private:
        TOperationGuard& m_guard;
        bool m_acquired = false;
    };

private:
    void Show();

    TBoardState* m_state = nullptr;
    QString m_running;
    std::function<void(const QString&, const QString&)> m_refused;
    std::function<void()> m_released;
};
