#include "boardkit/model/ZrObject.h"

#include "boardkit/model/Attribute.h"

ZrObject* ZrObject::Create() {
    return new ZrObject();
}

void ZrObject::Release() {
    delete this;
}

ZrObject::~ZrObject() {
    if (m_pAttribute) m_pAttribute->Release();
}

ZrTreeObject* ZrTreeObject::Create() {
    return new ZrTreeObject();
}

void AppendObject(ZrTreeObject* owner, ZrTreeObject* child) {
    SetObjectOwner(owner, child);
    ZrTreeObject** slot = &owner->m_pFirstChild;
    while (*slot) slot = &(*slot)->m_pNextSibling;
    *slot = child;
}

void SetObjectOwner(ZrObject* owner, ZrObject* child) {
    child->m_pParent = owner;
}

void RemoveSubObject(ZrTreeObject* owner, ZrTreeObject* child) {
    // The owner's first-child field acts as the predecessor of the first child.
    for (ZrTreeObject** slot = &owner->m_pFirstChild; *slot; slot = &(*slot)->m_pNextSibling) {
        if (*slot == child) {
            *slot = child->m_pNextSibling;
            // Unlinked for good (the next sibling cleared too): appended
            // elsewhere it must not drag the owner's later children along.
            child->m_pNextSibling = nullptr;
            return;
        }
    }
}
