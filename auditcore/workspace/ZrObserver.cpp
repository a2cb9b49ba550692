#include "auditcore/workspace/ZrObserver.h"

#include <algorithm>
#include <vector>

void ZrSubject::attach(ZrObserver* observer) {
    m_observers.push_back(observer);
}

void ZrSubject::detach(ZrObserver* observer) {
    m_observers.remove(observer);
    ++m_generation;
}

template <class F>
void ZrSubject::Each(F call) {
    // A snapshot, so that attaching or detaching from inside a notification
    // cannot break the walk; entries detached meanwhile are skipped.
    const std::vector<ZrObserver*> snapshot(m_observers.begin(), m_observers.end());
    const unsigned generation = m_generation;
    for (ZrObserver* o : snapshot) {
        if (m_generation != generation && std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
            continue;
        call(o);
    }
}

void ZrSubject::notify() {
    Each([](ZrObserver* o) { o->updateUndoState(); });
}

void ZrSubject::DrawNotify() {
    Each([](ZrObserver* o) { o->onUpdatemMouseClcked(); });
}
