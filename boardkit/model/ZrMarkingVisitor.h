#pragma once

#include <vector>

#include "boardkit/model/QuadTreeIndex.h"

// Base of the search visitors over items that carry a searched mark
// (IsSearched / SetSearched): entities and shapes. It sets the mark of every
// item it is handed and skips items already marked, so an item stored in
// several index cells is taken once; the destructor clears every mark it
// set, so marks never outlive the visitor. The caller's result list is never
// owned. While a visitor lives its items stay marked: a second search with
// it skips them, and so does any other visitor relying on the same mark, so
// two such visitors never search one layer at the same time (nested searches
// use another mark).
//
// The base takes every new item into the result list when one is set.
// Analyses derive their own visitors and override Access, calling
// MarkSearched first.
template <class T>
class ZrMarkingVisitor : public VisitorInterface {
public:
    ZrMarkingVisitor() = default;
    // Copies carry the interrupt flag, the marked list and the result list.
    ZrMarkingVisitor(const ZrMarkingVisitor&) = default;
    ZrMarkingVisitor& operator=(const ZrMarkingVisitor&) = default;
    ~ZrMarkingVisitor() override;

    void Access(void* item) override;
    // Deletes the visitor.
    void Release() override { delete this; }
    // Null-tolerant form: a null visitor is ignored.
    static void Release(ZrMarkingVisitor* visitor) {
        if (visitor) visitor->Release();
    }

    // The caller's result list; none at construction, and then nothing is
    // collected.
    void SetResult(std::vector<T*>* result) { m_pResult = result; }
    std::vector<T*>* GetResult() const { return m_pResult; }
    // Every item this visitor has marked, in visiting order.
    const std::vector<T*>& GetCollected() const { return m_collected; }

protected:
    // False when the item is already marked; otherwise marks it, records it
    // for the destructor and returns true.
    bool MarkSearched(T* item);
    // Appends to the result list when there is one.
    void Accept(T* item) {
        if (m_pResult) m_pResult->push_back(item);
    }

private:
    std::vector<T*> m_collected;
    std::vector<T*>* m_pResult = nullptr;
};

// The members below are instantiated once, for entities and for shapes, in
// the visitors' own sources.
template <class T>
ZrMarkingVisitor<T>::~ZrMarkingVisitor() {
    for (T* item : m_collected) item->SetSearched(false);
}

template <class T>
bool ZrMarkingVisitor<T>::MarkSearched(T* item) {
    if (item->IsSearched()) return false;
    item->SetSearched(true);
    m_collected.push_back(item);
    return true;
}

template <class T>
void ZrMarkingVisitor<T>::Access(void* item) {
    T* t = static_cast<T*>(item);
    if (MarkSearched(t)) Accept(t);
}
