#pragma once

#include <unordered_set>
#include <vector>

// Lists of owned heap objects (a composite curve's members, a shape's loops).

// Makes next the owned list: objects held before that are not in next are
// deleted, so an object handed in again stays alive.
template <class T>
void ZrReplaceOwned(std::vector<T*>& held, const std::vector<T*>& next) {
    const std::unordered_set<T*> kept(next.begin(), next.end());
    for (T* item : held)
        if (!kept.count(item)) delete item;
    held = next;
}

template <class T>
void ZrDeleteOwned(std::vector<T*>& held) {
    for (T* item : held) delete item;
    held.clear();
}
