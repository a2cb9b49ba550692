#pragma once

#include <list>

// Notifications from the library to the user interface: the undo stack
// changed, or a drawing operation picked a symbol or placed a feature.
class ZrObserver {
public:
    ZrObserver() = default;
    ZrObserver(const ZrObserver&) {}
    ZrObserver& operator=(const ZrObserver&) { return *this; }
    virtual ~ZrObserver() = default;

    virtual void updateUndoState() = 0;
    virtual void onUpdatemMouseClcked() {}
};

// An observer that ignores both notifications unless it overrides one.
class ZrDrawLineOperationObserver : public ZrObserver {
public:
    void updateUndoState() override {}
    void onUpdatemMouseClcked() override {}
};

// A list of observers, not owned; the same observer may be attached more
// than once and is then called once per entry.
class ZrSubject {
public:
    void attach(ZrObserver* observer);
    // Removes every entry of the observer.
    void detach(ZrObserver* observer);
    // Each call reaches only the entries still attached when it comes to
    // them: an observer detached by an earlier one during the same call is
    // not called.
    void notify();
    void DrawNotify();
    std::size_t size() const { return m_observers.size(); }

private:
    template <class F>
    void Each(F call);

    std::list<ZrObserver*> m_observers;
    // Bumped on every detach, so a running notification can tell that its
    // snapshot may hold entries that are gone.
    unsigned m_generation = 0;
};
