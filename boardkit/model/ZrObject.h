#pragma once

#include <cstddef>
#include <cstdint>

class Attribute;

// Link of an intrusive circular doubly linked list. A list's head is a
// list_head embedded in its owner; an empty head points to itself in both
// fields. A list is walked from head->next until the head comes round again.
struct list_head {
    list_head* next;
    list_head* prev;
};

// Makes the head an empty list.
inline void list_init(list_head* head) {
    head->next = head;
    head->prev = head;
}

inline bool list_empty(const list_head* head) {
    return head->next == head;
}

// Links the node in front of the head, that is at the end of the list.
inline void list_add_tail(list_head* node, list_head* head) {
    node->prev = head->prev;
    node->next = head;
    head->prev->next = node;
    head->prev = node;
}

// Unlinks the node from its list and leaves it pointing to itself.
inline void list_del(list_head* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    list_init(node);
}

// Base of every object of the job model. An object has an owner (its parent)
// and may sit in an intrusive list whose head lives in the owner (link);
// objects that also hold children in the job's tree are ZrTreeObjects. It
// carries a serial id and an optional attribute table that it owns. Objects
// are made by Create and destroyed by Release, so memory is freed by the
// library that allocated it. Objects are never copied: a copy would share
// the links and table of its source.
class ZrObject {
public:
    static ZrObject* Create();
    virtual void Release();
    virtual ~ZrObject();

    ZrObject(const ZrObject&) = delete;
    ZrObject& operator=(const ZrObject&) = delete;

    std::int32_t GetObjectId() const { return m_nObjectId; }
    void SetObjectId(std::int32_t id) { m_nObjectId = id; }

    // The setter stores the pointer only; the object then owns the table. A
    // replaced table is not released: that is the caller's business.
    Attribute* GetObjectAttribute() const { return m_pAttribute; }
    void SetObjectAttribute(Attribute* attribute) { m_pAttribute = attribute; }

    list_head* GetLink() { return &m_link; }
    ZrObject* GetParent() const { return m_pParent; }

    // The link is the first member after the table of virtual operations, so
    // a link turns back into its object by this one fixed adjustment.
    static constexpr std::size_t kLinkOffset = sizeof(void*);
    static ZrObject* FromLink(list_head* link) {
        return reinterpret_cast<ZrObject*>(reinterpret_cast<char*>(link) - kLinkOffset);
    }

protected:
    ZrObject() = default;

private:
    friend void SetObjectOwner(ZrObject* owner, ZrObject* child);

    list_head m_link = {nullptr, nullptr};
    ZrObject* m_pParent = nullptr;
    Attribute* m_pAttribute = nullptr;
    // Last, so that a derived class's first 4-byte member fills the space
    // after it.
    std::int32_t m_nObjectId = 0;
};

// An object of the job's tree: the job holds its steps and a step its layers
// in step as a singly linked list of children (first child, next sibling).
// Board features, of which a large job has millions, are leaves held in
// their owner's intrusive lists and carry no such links.
class ZrTreeObject : public ZrObject {
public:
    static ZrTreeObject* Create();

    ZrTreeObject* GetFirstChild() const { return m_pFirstChild; }
    ZrTreeObject* GetNextSibling() const { return m_pNextSibling; }

protected:
    ZrTreeObject() = default;

private:
    friend void AppendObject(ZrTreeObject* owner, ZrTreeObject* child);
    friend void RemoveSubObject(ZrTreeObject* owner, ZrTreeObject* child);

    ZrTreeObject* m_pFirstChild = nullptr;
    ZrTreeObject* m_pNextSibling = nullptr;
};

// Sets the child's parent to the owner and links it at the end of the owner's
// child list. The child must not be in any child list; its next sibling is
// not cleared.
void AppendObject(ZrTreeObject* owner, ZrTreeObject* child);

// Sets the child's parent to the owner without linking it into a child list:
// for objects the owner keeps in an intrusive list of its own (a layer in
// step's entities, a rout path's members), which it releases itself.
// Constant time, and no child list ever points at a released object.
void SetObjectOwner(ZrObject* owner, ZrObject* child);

// Unlinks the child from the owner's child list when it is there; otherwise
// nothing happens. The child is not released and keeps its parent field.
void RemoveSubObject(ZrTreeObject* owner, ZrTreeObject* child);
