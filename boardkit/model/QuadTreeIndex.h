#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

// Tells the index how to get an item's box; the index does not know the
// items' type. Kinds are made by their static Create and destroyed by Release.
class InserterInterface {
public:
    // Asked once before each insertion: an interrupted inserter stores nothing.
    virtual bool IsInterrupt() { return false; }
    virtual BoundBox GetDataBox(void* item) = 0;
    // The item meets the box.
    virtual bool Intersect(void* item, BoundBox& box) = 0;
    virtual void Release() = 0;

    // Where an item keeps a box of its own that an index may read instead of
    // storing a copy. The index reads it whenever it is searched, so the item
    // must keep that box unchanged until the index is rebuilt or dropped.
    using HeldBoxFn = const BoundBox* (*)(const void* item);
    // The items' own boxes, or null when the index must store copies. An
    // item whose own box differs from GetDataBox's at insertion gets a copy.
    virtual HeldBoxFn HeldBoxes() { return nullptr; }

protected:
    virtual ~InserterInterface() = default;
};

// Items are ZrEntity pointers. The index reads an entity's cached box rather
// than storing a copy: a layer in step rebuilds its index after a change of
// its entities, and an entity's cached box changes only once the entity has
// been changed (it is recomputed under the dirty mark).
class ZrEntityInserter : public InserterInterface {
public:
    static ZrEntityInserter* Create() { return new ZrEntityInserter(); }
    BoundBox GetDataBox(void* item) override;
    bool Intersect(void* item, BoundBox& box) override;
    HeldBoxFn HeldBoxes() override;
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

// Search callback: a search hands it every item whose box meets the query
// box, each once, in the search order of QuadTreeIndex. The search asks IsInterrupt before
// every node and every item and stops once it is true. The flag may be set
// from another thread.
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
    // Whether Access could do anything with the item. An ordered search
    // (SearchData) leaves out the items refused here before it orders the
    // rest, which it hands over in the order they would have had; a visitor
    // that refuses only items its Access would pass over sees the same.
    virtual bool Accepts(void* /*item*/) { return true; }
    virtual void Release() = 0;

private:
    std::atomic<bool> m_bInterrupt{false};
};

// One stored item with its place in the insertion order. The box it had when
// it was inserted is kept by the item itself (the inserter's HeldBoxes) or,
// with ownBox, by the index. The entry carries that box coarsely: its edges
// on 256 steps over the reach of the node holding it, by one monotone
// mapping that queries share (the whole reach in the root), so that a search
// reads the exact box only of the items whose coarse box meets the query's.
// 16 bytes: a layer of a large job holds millions of them.
struct QuadTreeEntry {
    void* item = nullptr;
    std::uint32_t order : 31;
    std::uint32_t ownBox : 1;
    // minx, miny, maxx, maxy
    std::uint8_t coarse[4] = {0, 0, 255, 255};

    QuadTreeEntry() : order(0), ownBox(0) {}
};

// A node of the tree: a square cell, up to four children over its quadrants
// (absent until an item goes there) and the items stored in it. The node's
// reach is its cell grown by half the side on every side; every item stored
// in a node (other than the root) lies within the node's reach.
struct QuadTreeNode {
    double minx = 0, miny = 0, side = 0;
    std::int32_t child[4] = {-1, -1, -1, -1};
    // At most MaxDepth.
    std::int16_t depth = 0;
    // Set once the node has handed its items down; from then on only items
    // that fit no child stay here.
    bool split = false;
    // The coarse box of the items stored here and below, in the parent's
    // frame (its 256 steps over the parent's reach, as the parent's entries'
    // coarse boxes): the parent's search enters the node only when this box
    // meets the query's, with no test of its own. Items mostly lie near
    // their cells, so it is far smaller than the node's reach. Unused in the
    // root. It fills the room after split: the node keeps its size.
    std::uint8_t held[4] = {255, 255, 0, 0};
    std::vector<QuadTreeEntry> entries;

    BoundBox Cell() const { return BoundBox(minx, minx + side, miny, miny + side); }
    BoundBox Reach() const {
        const double h = side / 2;
        return BoundBox(minx - h, minx + side + h, miny - h, miny + side + h);
    }
};

// Spatial index over untyped items: a loose quadtree over a square root box.
// Each item is stored once, in the deepest node whose reach holds its box, so
// that memory is linear in the items and an item as large as the board costs
// one entry. A leaf splits when it holds more than LeafCapacity items and is
// above MaxDepth; items that fit no child (large, or straddling with nowhere
// smaller to go) stay in the node. Depth therefore follows the local density
// of the items, not the extent of the root box: a stray item far away only
// adds the few levels needed to separate it. Coincident items end in one
// bucket at the depth where they stop fitting, or at MaxDepth.
//
// The index never owns its items and is never updated in place: a changed
// model rebuilds it. Made by Create, destroyed by Release; it is not copied.
// Searches may run on several threads at once; insertion may not.
class QuadTreeIndex {
public:
    static constexpr int LeafCapacity = 16;
    static constexpr int MaxDepth = 20;
    // Levels of the order grid (a 64 x 64 grid over the root box).
    static constexpr int OrderGridLevels = 6;

    static QuadTreeIndex* Create();
    void Release();

    QuadTreeIndex(const QuadTreeIndex&) = delete;
    QuadTreeIndex& operator=(const QuadTreeIndex&) = delete;

    // Builds an empty root over the box grown by 0.01 on every side and made
    // square about its centre. A tree made before is dropped. An invalid box
    // leaves the index without a tree.
    void CreateTree(BoundBox box);
    // Stores the item once with the inserter's box for it, after the items
    // already stored. Items lying partly or wholly outside the root box stay
    // in the root and are still found.
    void InsertData(void* item, InserterInterface* inserter);
    // Stores the items as InsertData would, one after the other in the given
    // order, and gives the same tree and the same searches. The boxes are
    // taken in that order (the inserter is asked IsInterrupt before each, and
    // the items from the first interrupted one on are not stored); they are
    // then placed in the Z order of their centres, so that consecutive
    // placements walk the same nodes while those are still in the cache.
    void InsertAll(const std::vector<void*>& items, InserterInterface* inserter);
    // Hands the visitor every item whose stored box meets the query box
    // (touching counts), each once. Nothing without a tree.
    //
    // The order is fixed by the items and the query alone, not by the shape
    // of the tree: by the first cell of the order grid, in Z order (lower
    // left, lower right, upper left, upper right at every level), where the
    // item's box meets the query, then by insertion order. Analyses that
    // keep the first of several equal candidates (the nearest neighbour of a
    // pad in a regular array, say) rely on it.
    void SearchData(BoundBox box, VisitorInterface* visitor) const;
    // The same items as SearchData, each once, in the order the tree holds
    // them (no sorting), for visitors whose outcome does not depend on the
    // order, such as the growth of a net to everything within reach.
    void SearchUnordered(BoundBox box, VisitorInterface* visitor) const;
    // The same items as SearchData, each once, in the order they were
    // inserted, into `out` (cleared first): a layer's drawing takes the
    // features of a part of the board in its list order this way.
    void SearchInInsertionOrder(BoundBox box, std::vector<void*>& out) const;

    bool HasTree() const { return !m_nodes.empty(); }
    // The square root box; empty without a tree.
    BoundBox GetRootBox() const;
    std::size_t GetItemCount() const { return m_nCount; }
    std::size_t GetNodeCount() const { return m_nodes.size(); }
    // The deepest node made (0: the root alone).
    int GetDepthReached() const { return m_nDepthReached; }
    // The nodes, root first; for inspection.
    const std::vector<QuadTreeNode>& GetNodes() const { return m_nodes; }
    // The box the entry's item had when it was inserted.
    const BoundBox& BoxOf(const QuadTreeEntry& entry) const;
    // How many boxes the index stores itself (the others it reads from the
    // items).
    std::size_t GetStoredBoxCount() const { return m_boxes.size(); }

private:
    QuadTreeIndex() = default;
    ~QuadTreeIndex() = default;

    // The next entry for the item, its box found through the inserter: read
    // from the item where the inserter allows and the item's box is the
    // inserter's box, otherwise stored by the index.
    // held is the inserter's HeldBoxes.
    QuadTreeEntry MakeEntry(void* item, InserterInterface* inserter, InserterInterface::HeldBoxFn held,
                            BoundBox& box);
    struct Descent;
    // Stores the entry, whose item has the box, in the node or the deepest
    // descendant whose reach holds it, splitting a leaf that overflows. With
    // a descent, the way down from the node is added to it.
    void Place(std::int32_t node, QuadTreeEntry entry, const BoundBox& box, Descent* descent = nullptr);
    // The deepest node below the given one that the box goes down to, as
    // Place goes; a descent is extended by the way.
    std::int32_t Descend(std::int32_t node, const BoundBox& box, Descent* descent);
    // The node's child in quadrant q made for the box; -1 (and nothing made)
    // when the box does not fit in its reach.
    std::int32_t MakeChild(std::int32_t node, int q, const BoundBox& box);
    void Split(std::int32_t node);
    // An item of a list being placed, with its box.
    struct PlacingItem {
        QuadTreeEntry entry;
        BoundBox box;
    };
    struct PlacingRoom;
    struct CoarseFrame;
    static void SetPlacingIndex(QuadTreeEntry& entry, std::size_t k);
    static std::size_t PlacingIndex(const QuadTreeEntry& entry);
    // The coarse boxes of all entries and nodes, from the boxes of the list
    // placed.
    void MakeCoarseBoxes();
    // Widens the child's held box (in the parent's frame) to the box of an
    // item placed in it or below.
    static void Widen(const QuadTreeNode& parent, QuadTreeNode& child, const BoundBox& box);
    static void SetCoarse(QuadTreeEntry& entry, std::size_t node, const CoarseFrame& frame, const BoundBox& box);
    void Collect(std::int32_t node, const BoundBox& query, VisitorInterface* visitor,
                 std::vector<const QuadTreeEntry*>& hits) const;
    // Hands the visitor the items of the node and its descendants that meet
    // the query, as they are met; false once the visitor is interrupted.
    bool Visit(std::int32_t node, const BoundBox& query, VisitorInterface* visitor) const;

    // The search order key of a hit: order grid cell, then insertion order.
    std::uint64_t OrderKey(const QuadTreeEntry& entry, const BoundBox& query) const;

    std::vector<QuadTreeNode> m_nodes;
    // Where the items keep their boxes: the first inserter's HeldBoxes.
    // Without it every item's box is stored, m_boxes[order]; with it only
    // those the items do not hold (items of another inserter among them),
    // m_boxes[i] being the box of the item inserted m_boxOrders[i]-th.
    InserterInterface::HeldBoxFn m_heldBox = nullptr;
    std::vector<BoundBox> m_boxes;
    std::vector<std::uint32_t> m_boxOrders;
    // While InsertAll places the items of a fresh tree: the list placed;
    // for each node the entries it holds as a leaf that may still split, as
    // their places in the list (a leaf splits on its LeafCapacity + 1st);
    // and the entries of the other nodes (split, or at MaxDepth) in the
    // order they came. No node gets room of its own before it is done.
    const PlacingItem* m_placing = nullptr;
    struct PlacingLeaf {
        std::uint32_t count = 0;
        std::uint32_t places[LeafCapacity + 1];
    };
    std::vector<PlacingLeaf> m_leaves;
    struct PlacedEntry {
        std::int32_t node;
        std::uint32_t place;
    };
    std::vector<PlacedEntry> m_placed;
    // The entries held so far by a leaf that may still split, its own and
    // those of m_leaves.
    std::size_t HeldCount(std::int32_t node) const;
    // Gives each node, after its own entries, exact room for those that
    // m_leaves and m_placed hold for it, and those entries.
    void SettleLeaves();
    BoundBox m_rootBox;
    // The coarse frames' scale of the nodes of each depth.
    std::array<double, MaxDepth + 1> m_scales{};
    std::size_t m_nCount = 0;
    int m_nDepthReached = 0;
};
