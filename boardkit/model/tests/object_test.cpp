/*
 * Exercises the owner and child tree, the list link embedded in model objects, and the attribute
 * table an object can hold. The tree tests share a fixture of one owner and three detached
 * children, and walk the sibling chain after each append or removal to see what is left. The list
 * test threads derived objects through their links and turns the links back into objects by
 * address. The attribute tests mostly compare the table's text form, and read values back where
 * the type or the full pointer width matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrObject.h"

namespace {

// Follows the sibling pointers from the first child until null, so the result is in link order,
// and an owner without children gives an empty vector.
std::vector<ZrTreeObject*> Children(const ZrTreeObject* owner) {
    std::vector<ZrTreeObject*> out;
    for (ZrTreeObject* c = owner->GetFirstChild(); c; c = c->GetNextSibling()) out.push_back(c);
    return out;
}

class ObjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = ZrTreeObject::Create();
        for (ZrTreeObject*& c : kids) c = ZrTreeObject::Create();
    }
    // A test may leave children linked to the owner; each is still released here once, so no test
    // body may release one itself.
    void TearDown() override {
        for (ZrTreeObject* c : kids) c->Release();
        owner->Release();
    }
    ZrTreeObject* owner = nullptr;
    ZrTreeObject* kids[3] = {};
};

TEST_F(ObjectTreeTest, NewObjectHasDefaults) {
    EXPECT_EQ(owner->GetObjectId(), 0);
    EXPECT_EQ(owner->GetObjectAttribute(), nullptr);
    EXPECT_EQ(owner->GetParent(), nullptr);
    EXPECT_EQ(owner->GetFirstChild(), nullptr);
    EXPECT_EQ(owner->GetNextSibling(), nullptr);
    EXPECT_EQ(owner->GetLink()->next, nullptr);
    owner->SetObjectId(17);
    EXPECT_EQ(owner->GetObjectId(), 17);
}

TEST_F(ObjectTreeTest, AppendKeepsOrderAndSetsParent) {
    for (ZrTreeObject* c : kids) AppendObject(owner, c);
    EXPECT_EQ(Children(owner), (std::vector<ZrTreeObject*>{kids[0], kids[1], kids[2]}));
    for (ZrTreeObject* c : kids) EXPECT_EQ(c->GetParent(), owner);
}

// Removing the middle child makes the first point on to the last, removing the first moves the
// list's head, and removing the last empties the list.
TEST_F(ObjectTreeTest, RemoveUnlinksFirstMiddleAndLast) {
    for (ZrTreeObject* c : kids) AppendObject(owner, c);
    RemoveSubObject(owner, kids[1]);
    EXPECT_EQ(Children(owner), (std::vector<ZrTreeObject*>{kids[0], kids[2]}));
    EXPECT_EQ(kids[1]->GetParent(), owner);  // left as it was
    RemoveSubObject(owner, kids[0]);
    EXPECT_EQ(Children(owner), (std::vector<ZrTreeObject*>{kids[2]}));
    RemoveSubObject(owner, kids[2]);
    EXPECT_TRUE(Children(owner).empty());
}

// Children moved one by one to another owner, first to last, each take
// only themselves along and each gets the new owner.
TEST_F(ObjectTreeTest, RemovedChildrenMoveOneByOne) {
    for (ZrTreeObject* c : kids) AppendObject(owner, c);
    ZrTreeObject* other = ZrTreeObject::Create();
    for (ZrTreeObject* c : kids) {
        RemoveSubObject(owner, c);
        // With a stale sibling pointer, the walk of the new owner would run on into children that
        // still belong to the old one.
        EXPECT_EQ(c->GetNextSibling(), nullptr);
        AppendObject(other, c);
    }
    EXPECT_TRUE(Children(owner).empty());
    EXPECT_EQ(Children(other), (std::vector<ZrTreeObject*>{kids[0], kids[1], kids[2]}));
    for (ZrTreeObject* c : kids) EXPECT_EQ(c->GetParent(), other);
    // The children live on until TearDown, so they are unlinked before this owner is released.
    for (ZrTreeObject* c : kids) RemoveSubObject(other, c);
    other->Release();
}

TEST_F(ObjectTreeTest, RemoveOfANonChildChangesNothing) {
    AppendObject(owner, kids[0]);
    AppendObject(owner, kids[1]);
    ZrTreeObject* other = ZrTreeObject::Create();
    AppendObject(other, kids[2]);

    RemoveSubObject(owner, kids[2]);  // a child of another owner
    RemoveSubObject(owner, owner);
    EXPECT_EQ(Children(owner), (std::vector<ZrTreeObject*>{kids[0], kids[1]}));
    EXPECT_EQ(Children(other), (std::vector<ZrTreeObject*>{kids[2]}));
    EXPECT_EQ(kids[2]->GetParent(), other);

    RemoveSubObject(other, kids[2]);
    // A removed child keeps its parent pointer, so that pointer alone can't tell whether the child
    // is still in the list.
    RemoveSubObject(other, kids[2]);  // already gone
    EXPECT_TRUE(Children(other).empty());
    other->Release();
}

// A derived kind, as the model's job, step and layer kinds are.
class Item : public ZrObject {
public:
    static Item* Create(int v) { return new Item(v); }
    int value;

private:
    explicit Item(int v) : value(v) {}
};

TEST(ObjectListTest, LinkTurnsBackIntoItsObject) {
    list_head head;
    // The list is circular: an empty head points to itself both ways, and the walks below stop on
    // returning to the head, not on null.
    list_init(&head);
    EXPECT_TRUE(list_empty(&head));
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.prev, &head);

    std::vector<Item*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(Item::Create(i * 10));
        // The offset counts bytes from the ZrObject base, hence the cast to the base before the
        // address is taken as char.
        EXPECT_EQ(reinterpret_cast<char*>(items.back()->GetLink()),
                  reinterpret_cast<char*>(static_cast<ZrObject*>(items.back())) + ZrObject::kLinkOffset);
        list_add_tail(items.back()->GetLink(), &head);
    }
    // Takes out value 10, leaving 0, 20 and 30. The forward walk checks only the next pointers, so
    // a second walk checks prev.
    list_del(items[1]->GetLink());

    std::vector<int> seen;
    for (list_head* l = head.next; l != &head; l = l->next)
        seen.push_back(static_cast<Item*>(ZrObject::FromLink(l))->value);
    EXPECT_EQ(seen, (std::vector<int>{0, 20, 30}));
    std::vector<int> backwards;
    for (list_head* l = head.prev; l != &head; l = l->prev)
        backwards.push_back(static_cast<Item*>(ZrObject::FromLink(l))->value);
    EXPECT_EQ(backwards, (std::vector<int>{30, 20, 0}));
    // Three items are still linked to the head here, so the list must not be walked after this
    // loop.
    for (Item* it : items) it->Release();
}

TEST(AttributeTest, DescribeListsKeysInOrderWithIntegerPayloads) {
    Attribute a;
    EXPECT_EQ(a.GetAttriDescribe(), "");
    a.SetValue("b", ZrVariant::FromI4(2));
    a.SetValue("a", ZrVariant::FromInt(7));
    EXPECT_EQ(a.GetAttriDescribe(), "a=7,b=2");

    // Every kind shows as its 32-bit payload; keys order by bytes.
    a.SetValue("ptr_entity_ipc", ZrVariant::FromUI4(0xFFFFFFFFu));
    a.SetValue("B", ZrVariant());
    // 'B' is 0x42 and sorts before 'a' at 0x61; 0xFFFFFFFF read as a signed 32-bit number is -1.
    EXPECT_EQ(a.GetAttriDescribe(), "B=0,a=7,b=2,ptr_entity_ipc=-1");
}

TEST(AttributeTest, SetReplacesAndGetLeavesVariantWhenAbsent) {
    Attribute a;
    a.SetValue("int_DrillLayer_Attri", ZrVariant::FromI4(1));
    a.SetValue("int_DrillLayer_Attri", ZrVariant::FromI4(5));
    EXPECT_EQ(a.GetAttriDescribe(), "int_DrillLayer_Attri=5");

    ZrVariant v = ZrVariant::FromUI4(99);
    // The key asked for is only a prefix of the stored one. Lookup needs the whole key, and a miss
    // leaves 99 in the variant.
    EXPECT_FALSE(a.GetValue("int_DrillLayer", v));
    EXPECT_EQ(v, ZrVariant::FromUI4(99));
    EXPECT_TRUE(a.GetValue("int_DrillLayer_Attri", v));
    EXPECT_EQ(v, ZrVariant::FromI4(5));
}

TEST(AttributeTest, PointerAbove4GiBReadsBackIntact) {
    int target = 0;
    // Cut to 32 bits, this address would come back as 0x12345678. It is only compared, never
    // dereferenced.
    void* fake = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x00007FFF12345678ULL));
    Attribute a;
    a.SetValue("lrfPtr_Layerref_Polar", ZrVariant::FromPointer(fake));
    a.SetValue("ptr_entity_routing", ZrVariant::FromPointer(&target));
    ZrVariant v;
    ASSERT_TRUE(a.GetValue("lrfPtr_Layerref_Polar", v));
    EXPECT_EQ(v.GetType(), VT_INT_PTR);
    EXPECT_EQ(v.GetPointer(), fake);
    ASSERT_TRUE(a.GetValue("ptr_entity_routing", v));
    EXPECT_EQ(v.GetPointerAs<int>(), &target);

    Attribute* clone = a.Clone();
    ASSERT_TRUE(clone->GetValue("lrfPtr_Layerref_Polar", v));
    EXPECT_EQ(v.GetPointer(), fake);
    clone->Release();
}

TEST(AttributeTest, CloneCopyAndAssignmentAreDeep) {
    Attribute* a = Attribute::Create();
    a->SetValue("x", ZrVariant::FromI4(1));
    Attribute* clone = a->Clone();
    Attribute copy(*a);
    Attribute assigned;
    // Had assignment merged the tables, this entry would remain and the text would read
    // "old=3,x=1".
    assigned.SetValue("old", ZrVariant::FromI4(3));
    assigned = *a;  // empties the target first
    a->SetValue("x", ZrVariant::FromI4(2));
    a->SetValue("y", ZrVariant::FromI4(4));
    EXPECT_EQ(clone->GetAttriDescribe(), "x=1");
    EXPECT_EQ(copy.GetAttriDescribe(), "x=1");
    EXPECT_EQ(assigned.GetAttriDescribe(), "x=1");

    Attribute& self = assigned;
    // Since assignment empties its target first, assigning a table to itself would lose x unless
    // that case is handled.
    assigned = self;
    EXPECT_EQ(assigned.GetAttriDescribe(), "x=1");
    clone->Release();
    a->Release();
}

// Counts the releases of its instances.
class CountedAttribute : public Attribute {
public:
    explicit CountedAttribute(int& releases) : m_releases(releases) {}
    // Counts before calling the base, because the base call may destroy this object and the
    // counter is reached through a member.
    void Release() override {
        ++m_releases;
        Attribute::Release();
    }

private:
    int& m_releases;
};

// Setting a second table doesn't release the first: after the object goes, the counts are 1 for
// the second and 0 for the first, which the test then releases itself.
TEST(AttributeTest, ObjectReleasesItsTableOnceAndNotAReplacedOne) {
    int firstReleases = 0;
    int secondReleases = 0;
    auto* first = new CountedAttribute(firstReleases);
    auto* second = new CountedAttribute(secondReleases);
    ZrObject* o = ZrObject::Create();
    o->SetObjectAttribute(first);
    o->SetObjectAttribute(second);  // the caller keeps the first one
    EXPECT_EQ(o->GetObjectAttribute(), second);
    o->Release();
    EXPECT_EQ(secondReleases, 1);
    EXPECT_EQ(firstReleases, 0);
    first->Release();
    EXPECT_EQ(firstReleases, 1);
}

}  // namespace
