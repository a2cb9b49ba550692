#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

class EraserInterface;
struct QuadTree;

// One leaf slot's content, made on the heap when the first item enters the
// slot. A leaf cell holds its items in insertion order; a split cell holds the
// sub-tree that replaced it.
struct QuadTreeCell {
    bool leaf = true;
    union {
        std::vector<void*>* items;  // leaf
        QuadTree* tree;             // split
    } content{nullptr};
    BoundBox box;  // the cell's box, set when the cell is made

    // A new empty leaf cell with the box.
    static QuadTreeCell* Create(const BoundBox& box);
    // Frees the cell and its item list, or every cell of its sub-tree
    // (sub-tree headers and slot arrays belong to the index's pool).
    static void Destroy(QuadTreeCell* cell);
};

// The root tree or a sub-tree: a square box cut depth times into four, with
// one slot per leaf cell (4^depth, null while empty). Headers and slot arrays
// come from the index's memory pool.
//
// A slot number has one base-4 digit per level, the top level most
// significant; the digit is the quadrant of BoundBox::GetSubBox (0 lower
// left, 1 lower right, 2 upper left, 3 upper right).
struct QuadTree {
    BoundBox box;
    std::int32_t depth = 0;
    QuadTreeCell** cells = nullptr;

    std::size_t SlotCount() const { return std::size_t(1) << (2 * depth); }
};

// Tells the index how to get an item's box; the index does not know the
// items' type. Kinds are made by their static Create and destroyed by Release.
class InserterInterface {
public:
    // Asked before every cell of an insertion walk.
    virtual bool IsInterrupt() { return false; }
    virtual BoundBox GetDataBox(void* item) = 0;
    // The item meets the box.
    virtual bool Intersect(void* item, BoundBox& box) = 0;
    virtual void Release() = 0;

protected:
    virtual ~InserterInterface() = default;
};

// Items are ZrEntity pointers.
class ZrEntityInserter : public InserterInterface {
public:
    static ZrEntityInserter* Create() { return new ZrEntityInserter(); }
    BoundBox GetDataBox(void* item) override;
    bool Intersect(void* item, BoundBox& box) override;
    void Release() override { delete this; }
};

// Items are ZrGeoShape pointers.
class ZrGeoInserter : public InserterInterface {
public:
    static ZrGeoInserter* Create() { return new ZrGeoInserter(); }
    BoundBox GetDataBox(void* item) override;
    bool Intersect(void* item, BoundBox& box) override;
    void Release() override { delete this; }
};

// Search callback: a search hands it every item of every leaf cell that the
// query box meets, an item stored in several cells once per cell. The walk
// asks IsInterrupt before every cell and subdivision and stops once it is
// true. The flag may be set from another thread.
class VisitorInterface {
public:
    VisitorInterface() = default;
    VisitorInterface(const VisitorInterface& other) : m_bInterrupt(other.m_bInterrupt.load()) {}
    VisitorInterface& operator=(const VisitorInterface& other) {
        m_bInterrupt = other.m_bInterrupt.load();
        return *this;
    }
    virtual ~VisitorInterface() = default;

    virtual bool IsInterrupt() { return m_bInterrupt.load(std::memory_order_relaxed); }
    void setIsInterrupt(bool interrupt) { m_bInterrupt.store(interrupt, std::memory_order_relaxed); }
    virtual void Access(void* item) = 0;
    virtual void Release() = 0;

private:
    std::atomic<bool> m_bInterrupt{false};
};

// What the walk does at each leaf slot it reaches.
class VisitorQuadNodeInterface {
public:
    virtual ~VisitorQuadNodeInterface() = default;
    virtual bool IsInterrupt() = 0;
    // The slot (null while empty) and the box of its cell.
    virtual void Visit(QuadTreeCell*& slot, const BoundBox& cellBox) = 0;
};

// Appends one item to every slot it visits, making the leaf cell first when
// the slot is empty. Interrupted when the inserter is.
class InsertVisitor : public VisitorQuadNodeInterface {
public:
    InsertVisitor(void* item, InserterInterface* inserter) : m_item(item), m_inserter(inserter) {}
    bool IsInterrupt() override { return m_inserter && m_inserter->IsInterrupt(); }
    void Visit(QuadTreeCell*& slot, const BoundBox& cellBox) override;

private:
    void* m_item;
    InserterInterface* m_inserter;
};

// Hands every item of a visited leaf cell, in list order, to the search
// visitor. Interrupted when the search visitor is.
class DataVisitor : public VisitorQuadNodeInterface {
public:
    explicit DataVisitor(VisitorInterface* visitor) : m_visitor(visitor) {}
    bool IsInterrupt() override { return m_visitor && m_visitor->IsInterrupt(); }
    void Visit(QuadTreeCell*& slot, const BoundBox& cellBox) override;

private:
    VisitorInterface* m_visitor;
};

// Spatial index over untyped items: a quadtree of fixed depth over a square
// root box whose leaves form a 2^depth by 2^depth grid of cells, each holding
// the items whose boxes meet it. After a bulk insertion ExtendTree replaces
// crowded cells of mostly small items by a sub-tree of their own, one level
// at most. The index never owns its items and is never updated in place: a
// changed model rebuilds it. Made by Create, destroyed by Release; it is not
// copied (a copy would share the pool and the tree).
class QuadTreeIndex {
public:
    static QuadTreeIndex* Create();
    // Frees every cell, the pool with every tree header and slot array, and
    // the index.
    void Release();

    QuadTreeIndex(const QuadTreeIndex&) = delete;
    QuadTreeIndex& operator=(const QuadTreeIndex&) = delete;

    // Builds the root tree over the box grown by 0.01 on every side and made
    // square about its centre, with 4^depth empty slots. A tree made before
    // is dropped. A depth outside 0 to 15, or a pool that gives no memory,
    // leaves the index without a tree.
    void CreateTree(int depth, BoundBox box);
    // Puts the item into every leaf cell its box meets (touching counts),
    // after the items already there.
    void InsertData(void* item, InserterInterface* inserter);
    // Replaces every leaf cell of the root tree that holds at least 51 items,
    // of which at most 1024 and more than the square of the large ones are
    // small, by a sub-tree over the cell's box holding the cell's items. An
    // item is small when it covers less than half of the cell.
    void ExtendTree(InserterInterface* inserter);
    void InsertUpdate(InserterInterface* inserter) { ExtendTree(inserter); }
    // The depth of the sub-tree that replaces a cell of count items: 1 below
    // 40, 2 below 160, 3 below 640, and so on.
    static int GetExtendSize(int count);
    // Hands the visitor every item of every leaf cell whose box meets the
    // query box: depth first in quadrant order, items in list order, not
    // tested against the box. Nothing without a tree.
    void SearchData(BoundBox box, VisitorInterface* visitor);
    // The walk behind insertion and search; callers pass 0, 0, the root tree
    // and the root's box.
    void VisitorBranch(int level, std::size_t slot, QuadTree* tree, BoundBox cellBox, BoundBox& query,
                       VisitorQuadNodeInterface* visitor);
    // Has no effect: items leave an index only when it is rebuilt.
    void EraseData(BoundBox box, EraserInterface* eraser);

    int GetDepth() const { return m_depth; }
    QuadTree* GetRoot() const { return m_pRoot; }

private:
    QuadTreeIndex();
    ~QuadTreeIndex();

    QuadTree* NewTree(const BoundBox& box, int depth);
    void DestroyCells(QuadTree* tree);
    void SplitCell(QuadTreeCell* cell, InserterInterface* inserter);

    std::int32_t m_depth = 6;
    void* m_pPool = nullptr;
    QuadTree* m_pRoot = nullptr;
};
