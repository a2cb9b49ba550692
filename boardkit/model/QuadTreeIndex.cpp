#include "boardkit/model/QuadTreeIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"

// The held box takes the room after the split flag: a layer of a large job
// holds hundreds of thousands of nodes.
static_assert(sizeof(void*) != 8 || sizeof(QuadTreeNode) == 72, "a node grew");

namespace {

// Touching boxes meet. A box with a NaN edge meets every box, an empty box
// none.
bool Apart(const BoundBox& a, const BoundBox& b) {
    return a.minx > b.maxx || b.minx > a.maxx || a.miny > b.maxy || b.miny > a.maxy;
}

}  // namespace

// The steps of the coarse boxes: 256 over the reach of a node, which is twice
// the node's side. One mapping, monotone in v, serves every edge of entries
// and queries alike, so that when an edge of one box is at most an edge of
// another their steps compare the same way: boxes that meet have coarse
// boxes that meet.
struct QuadTreeIndex::CoarseFrame {
    double minx, miny, scale;
    explicit CoarseFrame(const QuadTreeNode& n) : CoarseFrame(n, Scale(n.side)) {}
    // With the node's scale taken from the index's table of them.
    CoarseFrame(const QuadTreeNode& n, double nodeScale)
        : minx(n.minx - n.side / 2), miny(n.miny - n.side / 2), scale(nodeScale) {}
    static double Scale(double side) { return 255.0 / (2 * side); }
    // Rounded down and clamped, without branches. A NaN edge meets
    // everything: as a lower edge it takes the lowest step, as an upper edge
    // the highest.
    static std::uint8_t Low(double t) {
        t = t > 0 ? t : 0.0;  // NaN too
        t = t < 255 ? t : 255.0;
        return static_cast<std::uint8_t>(static_cast<int>(t));
    }
    static std::uint8_t High(double t) {
        t = t < 255 ? t : 255.0;  // NaN too
        t = t > 0 ? t : 0.0;
        return static_cast<std::uint8_t>(static_cast<int>(t));
    }
    void Steps(const BoundBox& b, std::uint8_t out[4]) const {
        out[0] = Low((b.minx - minx) * scale);
        out[1] = Low((b.miny - miny) * scale);
        out[2] = High((b.maxx - minx) * scale);
        out[3] = High((b.maxy - miny) * scale);
    }
};

namespace {

// As node.Reach().Contain(box), worked out in place.
inline bool ReachHolds(const QuadTreeNode& node, const BoundBox& box) {
    const double h = node.side / 2;
    return box.minx >= node.minx - h && node.minx + node.side + h >= box.maxx && box.miny >= node.miny - h &&
           node.miny + node.side + h >= box.maxy;
}

bool CoarseApart(const std::uint8_t a[4], const std::uint8_t b[4]) {
    return a[0] > b[2] || b[0] > a[2] || a[1] > b[3] || b[1] > a[3];
}

}  // namespace

BoundBox ZrEntityInserter::GetDataBox(void* item) {
    return static_cast<ZrEntity*>(item)->GetBoundBox();
}

bool ZrEntityInserter::Intersect(void* item, BoundBox& box) {
    return static_cast<ZrEntity*>(item)->ConnectWithBoundbox(box);
}

InserterInterface::HeldBoxFn ZrEntityInserter::HeldBoxes() {
    return [](const void* item) { return &static_cast<const ZrEntity*>(item)->GetCachedBox(); };
}

BoundBox ZrGeoInserter::GetDataBox(void* item) {
    return static_cast<ZrGeoShape*>(item)->GetBoundBox();
}

bool ZrGeoInserter::Intersect(void* item, BoundBox& box) {
    ZrGeo* geo = static_cast<ZrGeoShape*>(item)->GetGeoRef();
    return geo && geo->ConnectWithBoundbox(box);
}

QuadTreeIndex* QuadTreeIndex::Create() {
    return new QuadTreeIndex();
}

void QuadTreeIndex::Release() {
    delete this;
}

void QuadTreeIndex::CreateTree(BoundBox box) {
    m_nodes.clear();
    m_boxes.clear();
    m_boxOrders.clear();
    m_heldBox = nullptr;
    m_rootBox = BoundBox();
    m_nCount = 0;
    m_nDepthReached = 0;
    if (!box.IsValid()) return;
    box.Extend(0.01);
    const double half = std::max(box.Width(), box.Height()) / 2;
    const AcGePoint2d c = box.Center();
    m_rootBox = BoundBox(c.x - half, c.x + half, c.y - half, c.y + half);
    QuadTreeNode root;
    root.minx = c.x - half;
    root.miny = c.y - half;
    root.side = 2 * half;
    // A node's side is its parent's halved (ChildFor), so that every node of
    // a depth has the side, and the scale, worked out here.
    double side = root.side;
    for (double& scale : m_scales) {
        scale = CoarseFrame::Scale(side);
        side = side / 2;
    }
    m_nodes.push_back(std::move(root));
}

BoundBox QuadTreeIndex::GetRootBox() const {
    return m_rootBox;
}

const BoundBox& QuadTreeIndex::BoxOf(const QuadTreeEntry& entry) const {
    if (!entry.ownBox) return *m_heldBox(entry.item);
    if (!m_heldBox) return m_boxes[entry.order];
    const auto at = std::lower_bound(m_boxOrders.begin(), m_boxOrders.end(), entry.order);
    return m_boxes[static_cast<std::size_t>(at - m_boxOrders.begin())];
}

QuadTreeEntry QuadTreeIndex::MakeEntry(void* item, InserterInterface* inserter, InserterInterface::HeldBoxFn held,
                                       BoundBox& box) {
    QuadTreeEntry entry;
    box = inserter->GetDataBox(item);
    entry.item = item;
    if (m_nCount == 0) m_heldBox = held;
    entry.order = static_cast<std::uint32_t>(m_nCount++);
    // Compared by their bits: the box read later must be this one exactly,
    // NaN edges included.
    const BoundBox* own = m_heldBox && held == m_heldBox ? held(item) : nullptr;
    if (!own || std::memcmp(own, &box, sizeof box) != 0) {
        entry.ownBox = 1;
        if (m_heldBox) m_boxOrders.push_back(entry.order);
        m_boxes.push_back(box);
    }
    return entry;
}

void QuadTreeIndex::InsertData(void* item, InserterInterface* inserter) {
    if (m_nodes.empty() || !inserter || inserter->IsInterrupt()) return;
    BoundBox box;
    const QuadTreeEntry entry = MakeEntry(item, inserter, inserter->HeldBoxes(), box);
    // An empty box (found by no search) or one with a NaN edge (found by
    // every search) has no place below the root.
    if (!box.IsValid()) {
        m_nodes.front().entries.push_back(entry);
        return;
    }
    Place(0, entry, box);
}

namespace {

// Spreads the low 16 bits of v over the even bits of the result.
std::uint32_t SpreadBits(std::uint32_t v) {
    v &= 0xFFFF;
    v = (v | (v << 8)) & 0x00FF00FF;
    v = (v | (v << 4)) & 0x0F0F0F0F;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
}

// The place of v in [lo, lo + side) on 65,536 steps, clamped.
std::uint32_t Step16(double v, double lo, double side) {
    const double t = (v - lo) / side * 65536.0;
    if (!(t > 0)) return 0;  // NaN too
    return t >= 65535.0 ? 65535u : static_cast<std::uint32_t>(t);
}

// Sorts (cell, place) keys, the cell in the high 32 bits and the item's
// place in the list in the low ones, by cell and then place: a stable radix
// sort of the high 32 bits, 16 at a time, of keys whose places grow. Linear
// in the items, where a comparison sort of a layer of a million features was
// a large part of indexing it. The items stay where they are and are read
// in the keys' order: moving them along the permutation cost as much again.
void SortKeys(std::vector<std::uint64_t>& keys) {
    const std::size_t n = keys.size();
    if (n < 2) return;
    std::vector<std::uint64_t> spare(n);
    std::vector<std::size_t> start(65537);
    for (int shift = 32; shift < 64; shift += 16) {
        std::fill(start.begin(), start.end(), 0);
        for (const std::uint64_t key : keys) ++start[((key >> shift) & 0xFFFF) + 1];
        // One digit for all: the pass would move nothing.
        if (start[((keys[0] >> shift) & 0xFFFF) + 1] == n) continue;
        for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
        for (const std::uint64_t key : keys) spare[start[(key >> shift) & 0xFFFF]++] = key;
        keys.swap(spare);
    }
}

}  // namespace

// The way the last item of a list went down from the root: each node it
// entered, with the bounds within which another item goes down the same way
// to that node. Its centre takes each turn taken on the way there (the same
// comparisons with the nodes' middles, gathered into the tightest ones), and
// its box fits in the reach of every node entered (the same comparisons with
// their edges). Nodes are never removed nor joined again once split, so a
// way stays valid while the tree grows.
struct QuadTreeIndex::Descent {
    struct Step {
        std::int32_t node;
        // The centre: lo <= c < hi.
        double loX, hiX, loY, hiY;
        // The box: low <= its lower edges, its upper edges <= high.
        double lowX, highX, lowY, highY;

        bool Holds(const BoundBox& b, double cx, double cy) const {
            return cx >= loX && cx < hiX && cy >= loY && cy < hiY && b.minx >= lowX && highX >= b.maxx &&
                   b.miny >= lowY && highY >= b.maxy;
        }
    };
    std::array<Step, MaxDepth + 1> steps;
    int count = 0;

    // The deepest node of the way that the box goes down to; the way is cut
    // back to it (the root when there is none).
    std::int32_t Start(const BoundBox& b) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        if (count == 0) {
            steps[0] = {0, -inf, inf, -inf, inf, -inf, inf, -inf, inf};
            count = 1;
        }
        const double cx = (b.minx + b.maxx) / 2, cy = (b.miny + b.maxy) / 2;
        int level = count - 1;
        while (level > 0 && !steps[level].Holds(b, cx, cy)) --level;
        count = level + 1;
        return steps[level].node;
    }
    // Goes on to the child in quadrant q of a node with the given middle.
    void Enter(std::int32_t child, const QuadTreeNode& c, int q, double midx, double midy) {
        Step s = steps[count - 1];
        s.node = child;
        if (q & 1)
            s.loX = std::max(s.loX, midx);
        else
            s.hiX = std::min(s.hiX, midx);
        if (q & 2)
            s.loY = std::max(s.loY, midy);
        else
            s.hiY = std::min(s.hiY, midy);
        const double h = c.side / 2;
        s.lowX = std::max(s.lowX, c.minx - h);
        s.highX = std::min(s.highX, c.minx + c.side + h);
        s.lowY = std::max(s.lowY, c.miny - h);
        s.highY = std::min(s.highY, c.miny + c.side + h);
        steps[static_cast<std::size_t>(count++)] = s;
    }
};

// Room for the items of a list being placed, not made empty first; the
// items need no destructor.
struct QuadTreeIndex::PlacingRoom {
    static_assert(std::is_trivially_destructible<PlacingItem>::value, "placing items are left undestroyed");
    static PlacingItem* Make(std::size_t n) { return static_cast<PlacingItem*>(::operator new(n * sizeof(PlacingItem))); }
    void operator()(PlacingItem* p) const { ::operator delete(p); }
};

void QuadTreeIndex::InsertAll(const std::vector<void*>& items, InserterInterface* inserter) {
    if (m_nodes.empty() || !inserter) return;
    // Which node an entry ends in depends only on its box and on how many
    // entries reach each node, not on the order of placing; the search order
    // comes from the insertion order kept in each entry. The entries are
    // placed in the order of their cells' keys, so that neighbours go in one
    // after the other. They are keyed as they are made, with no second list
    // of them: layers are indexed on several reading threads at once.
    const QuadTreeNode& root = m_nodes.front();
    // Entries already stored carry their coarse boxes: placing in the list's
    // way (below) needs a tree of its own entries only.
    const bool fresh = m_nCount == 0;
    // Both written in place rather than appended, and the items into room
    // that is not made empty first: either is a few calls per item in the
    // sanitized builds, a large part of the loop there. The items with keys
    // come first, then those outside (empty or NaN boxes).
    std::unique_ptr<PlacingItem[], PlacingRoom> keyed(PlacingRoom::Make(items.size()));
    std::size_t nKeyed = 0;
    std::vector<std::uint64_t> keys(items.size());
    const InserterInterface::HeldBoxFn held = inserter->HeldBoxes();
    // Items that keep no box of their own each get a stored one: room for
    // them all at once, rather than growing the list and giving back its
    // spare room at the end (a copy of every box each time).
    if (!(fresh ? inserter->HeldBoxes() : m_heldBox)) m_boxes.reserve(m_boxes.size() + items.size());
    std::vector<PlacingItem> outside;  // empty or NaN boxes
    for (void* item : items) {
        if (inserter->IsInterrupt()) break;
        BoundBox box;
        const QuadTreeEntry entry = MakeEntry(item, inserter, held, box);
        if (!box.IsValid()) {
            outside.push_back({entry, box});
            continue;
        }
        const AcGePoint2d c = box.Center();
        const std::uint32_t z =
            SpreadBits(Step16(c.x, root.minx, root.side)) | (SpreadBits(Step16(c.y, root.miny, root.side)) << 1);
        keys[nKeyed] = (static_cast<std::uint64_t>(z) << 32) | nKeyed;
        new (&keyed[nKeyed++]) PlacingItem{entry, box};
    }
    keys.resize(nKeyed);
    // Within a cell the insertion order, which is the order of the list.
    SortKeys(keys);
    std::size_t nPlacing = nKeyed;
    for (const PlacingItem& o : outside) new (&keyed[nPlacing++]) PlacingItem(o);
    std::vector<PlacingItem>().swap(outside);
    // While placing, an entry's coarse bytes hold its place in the list, so
    // that a split re-places it with the box from the list rather than
    // reading the item again; the coarse boxes are made once at the end.
    if (fresh) {
        for (std::size_t k = 0; k < nPlacing; ++k) SetPlacingIndex(keyed[k].entry, k);
        m_placing = keyed.get();
        m_leaves.assign(m_nodes.size(), PlacingLeaf());
    }
    for (std::size_t k = nKeyed; k < nPlacing; ++k) m_nodes.front().entries.push_back(keyed[k].entry);
    // Neighbours in the key order mostly go down the same way: each starts
    // where the way of the one before still holds it. (Into a tree that
    // holds entries already, the held boxes along the way are widened from
    // the root.)
    Descent descent;
    Descent* way = fresh ? &descent : nullptr;
    for (const std::uint64_t key : keys) {
        const PlacingItem& item = keyed[static_cast<std::size_t>(key & 0xFFFFFFFFu)];
        Place(way ? way->Start(item.box) : 0, item.entry, item.box, way);
    }
    if (fresh) {
        SettleLeaves();
        MakeCoarseBoxes();
    }
    m_placing = nullptr;
    // A whole layer was placed at once: the room that growing the node and
    // entry lists left is given back (a board of hundreds of thousands of
    // features would otherwise carry a few megabytes of it).
    keyed.reset();
    std::vector<std::uint64_t>().swap(keys);
    for (QuadTreeNode& n : m_nodes) n.entries.shrink_to_fit();
    m_nodes.shrink_to_fit();
    m_boxes.shrink_to_fit();
    m_boxOrders.shrink_to_fit();
}

void QuadTreeIndex::SetPlacingIndex(QuadTreeEntry& entry, std::size_t k) {
    const auto index = static_cast<std::uint32_t>(k);
    std::memcpy(entry.coarse, &index, sizeof index);
}

std::size_t QuadTreeIndex::PlacingIndex(const QuadTreeEntry& entry) {
    std::uint32_t index = 0;
    std::memcpy(&index, entry.coarse, sizeof index);
    return index;
}

void QuadTreeIndex::MakeCoarseBoxes() {
    // The exact box of each node's items and its descendants', children
    // first: a child comes after its parent in the node list.
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<BoundBox> below(m_nodes.size(), BoundBox(inf, -inf, inf, -inf));
    auto combine = [](BoundBox& into, const BoundBox& b) {
        into.minx = std::min(into.minx, b.minx);
        into.maxx = std::max(into.maxx, b.maxx);
        into.miny = std::min(into.miny, b.miny);
        into.maxy = std::max(into.maxy, b.maxy);
    };
    for (std::size_t i = m_nodes.size(); i-- > 0;) {
        QuadTreeNode& n = m_nodes[i];
        const CoarseFrame frame(n);
        for (QuadTreeEntry& e : n.entries) {
            const BoundBox& box = m_placing[PlacingIndex(e)].box;
            SetCoarse(e, i, frame, box);
            if (i != 0) combine(below[i], box);
        }
        for (std::int32_t child : n.child) {
            if (child < 0) continue;
            const BoundBox& childBox = below[static_cast<std::size_t>(child)];
            combine(below[i], childBox);
            frame.Steps(childBox, m_nodes[static_cast<std::size_t>(child)].held);
        }
    }
}

void QuadTreeIndex::Widen(const QuadTreeNode& parent, QuadTreeNode& child, const BoundBox& box) {
    std::uint8_t steps[4];
    CoarseFrame(parent).Steps(box, steps);
    child.held[0] = std::min(child.held[0], steps[0]);
    child.held[1] = std::min(child.held[1], steps[1]);
    child.held[2] = std::max(child.held[2], steps[2]);
    child.held[3] = std::max(child.held[3], steps[3]);
}

void QuadTreeIndex::SetCoarse(QuadTreeEntry& entry, std::size_t node, const CoarseFrame& frame,
                              const BoundBox& box) {
    // The root also holds items outside its reach and items whose box is
    // empty or has a NaN edge: their coarse box is the whole reach.
    if (node != 0) {
        frame.Steps(box, entry.coarse);
    } else {
        entry.coarse[0] = entry.coarse[1] = 0;
        entry.coarse[2] = entry.coarse[3] = 255;
    }
}

std::int32_t QuadTreeIndex::MakeChild(std::int32_t node, int q, const BoundBox& box) {
    QuadTreeNode made;
    const QuadTreeNode& parent = m_nodes[node];
    made.side = parent.side / 2;
    made.minx = parent.minx + ((q & 1) ? made.side : 0);
    made.miny = parent.miny + ((q & 2) ? made.side : 0);
    made.depth = static_cast<std::int16_t>(parent.depth + 1);
    if (!ReachHolds(made, box)) return -1;
    const auto child = static_cast<std::int32_t>(m_nodes.size());
    m_nDepthReached = std::max<int>(m_nDepthReached, made.depth);
    m_nodes.push_back(std::move(made));  // invalidates references into m_nodes
    if (m_placing) m_leaves.emplace_back();
    m_nodes[node].child[q] = child;
    return child;
}

std::int32_t QuadTreeIndex::Descend(std::int32_t node, const BoundBox& box, Descent* descent) {
    // The child for the box: the quadrant of the cell that holds the box's
    // centre (GetSubBox numbering: bit 0 right half, bit 1 upper half), made
    // when missing; none when the box does not fit in its reach.
    const double cx = (box.minx + box.maxx) / 2, cy = (box.miny + box.maxy) / 2;
    for (;;) {
        const QuadTreeNode& n = m_nodes[node];
        if (!n.split) break;
        const double half = n.side / 2;
        const double midx = n.minx + half, midy = n.miny + half;
        const int q = (cx >= midx ? 1 : 0) | (cy >= midy ? 2 : 0);
        std::int32_t child = n.child[q];
        if (child >= 0) {
            if (!ReachHolds(m_nodes[child], box)) break;
        } else {
            child = MakeChild(node, q, box);
        }
        if (child < 0) break;
        // A list placed into a fresh tree has its held boxes made at the end.
        if (!m_placing) Widen(m_nodes[node], m_nodes[child], box);
        if (descent) descent->Enter(child, m_nodes[child], q, midx, midy);
        node = child;
    }
    return node;
}

void QuadTreeIndex::Place(std::int32_t node, QuadTreeEntry entry, const BoundBox& box, Descent* descent) {
    node = Descend(node, box, descent);
    QuadTreeNode& n = m_nodes[node];
    if (!m_placing) SetCoarse(entry, static_cast<std::size_t>(node), CoarseFrame(n), box);
    const bool maySplit = !n.split && n.depth < MaxDepth;
    // While a list is placed, a leaf that may still split keeps its entries
    // in m_leaves rather than in room of its own: giving it room, and giving
    // back what was left over at the end, were two traced allocations a leaf
    // in the sanitized builds.
    // The others' entries wait in one list: a node may take hundreds of
    // thousands (crossing lines that fit no child), and growing its list
    // copied them each time.
    if (m_placing && maySplit) {
        PlacingLeaf& leaf = m_leaves[static_cast<std::size_t>(node)];
        leaf.places[leaf.count++] = static_cast<std::uint32_t>(PlacingIndex(entry));
    } else if (m_placing) {
        m_placed.push_back({node, static_cast<std::uint32_t>(PlacingIndex(entry))});
    } else {
        n.entries.push_back(entry);
    }
    if (maySplit && HeldCount(node) > static_cast<std::size_t>(LeafCapacity)) Split(node);
}

std::size_t QuadTreeIndex::HeldCount(std::int32_t node) const {
    const std::size_t own = m_nodes[static_cast<std::size_t>(node)].entries.size();
    return m_placing ? own + m_leaves[static_cast<std::size_t>(node)].count : own;
}

void QuadTreeIndex::Split(std::int32_t node) {
    std::vector<QuadTreeEntry> held;
    held.swap(m_nodes[node].entries);
    m_nodes[node].split = true;
    // Items that fit no child come back to this node, in their order: its
    // own entries, then those m_leaves kept (copied, as placing may add
    // leaves).
    PlacingLeaf kept;
    if (m_placing) std::swap(kept, m_leaves[static_cast<std::size_t>(node)]);
    for (const QuadTreeEntry& e : held) Place(node, e, m_placing ? m_placing[PlacingIndex(e)].box : BoxOf(e));
    for (std::uint32_t i = 0; i < kept.count; ++i) {
        const PlacingItem& item = m_placing[kept.places[i]];
        Place(node, item.entry, item.box);
    }
    m_nodes[node].entries.shrink_to_fit();
}

void QuadTreeIndex::SettleLeaves() {
    // A node's entries are in m_leaves while it is a leaf that may split and
    // in m_placed once it has split (or at MaxDepth), never in both.
    std::vector<std::uint32_t> placedCount(m_nodes.size(), 0);
    for (const PlacedEntry& p : m_placed) ++placedCount[static_cast<std::size_t>(p.node)];
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const PlacingLeaf& leaf = m_leaves[i];
        const std::size_t count = leaf.count + placedCount[i];
        if (count == 0) continue;
        std::vector<QuadTreeEntry>& entries = m_nodes[i].entries;
        entries.reserve(entries.size() + count);
        for (std::uint32_t k = 0; k < leaf.count; ++k) entries.push_back(m_placing[leaf.places[k]].entry);
    }
    for (const PlacedEntry& p : m_placed)
        m_nodes[static_cast<std::size_t>(p.node)].entries.push_back(m_placing[p.place].entry);
    std::vector<PlacingLeaf>().swap(m_leaves);
    std::vector<PlacedEntry>().swap(m_placed);
}

void QuadTreeIndex::Collect(std::int32_t node, const BoundBox& query, VisitorInterface* visitor,
                            std::vector<const QuadTreeEntry*>& hits) const {
    if (visitor->IsInterrupt()) return;
    const QuadTreeNode& n = m_nodes[node];
    std::uint8_t coarse[4];
    CoarseFrame(n, m_scales[static_cast<std::size_t>(n.depth)]).Steps(query, coarse);
    for (const QuadTreeEntry& e : n.entries) {
        if (!CoarseApart(e.coarse, coarse) && !Apart(BoxOf(e), query) && visitor->Accepts(e.item)) hits.push_back(&e);
    }
    for (std::int32_t child : n.child) {
        if (child >= 0 && !CoarseApart(m_nodes[child].held, coarse)) Collect(child, query, visitor, hits);
    }
}

std::uint64_t QuadTreeIndex::OrderKey(const QuadTreeEntry& entry, const BoundBox& query) const {
    // Where the item first meets the query: the lower-left corner of the
    // common box, placed in the order grid by halving the root box the way
    // BoundBox::GetSubBox does, taking at each level the first quadrant
    // (lower left, lower right, upper left, upper right) that meets it.
    const BoundBox& itemBox = BoxOf(entry);
    BoundBox common;
    if (!itemBox.Intersect(query, common)) common = itemBox;
    // The quadrants' edges are computed as GetSubBox computes them, here in
    // line: a search orders every item it finds, so this runs for each.
    std::uint64_t cell = 0;
    double minx = m_rootBox.minx, maxx = m_rootBox.maxx, miny = m_rootBox.miny, maxy = m_rootBox.maxy;
    for (int level = 0; level < OrderGridLevels; ++level) {
        const double w = (maxx - minx) / 2;
        const double h = (maxy - miny) / 2;
        const double left = minx + 0 * w, right = minx + 1 * w;
        const double low = miny + 0 * h, high = miny + 1 * h;
        const bool meetsLeft = !(left > common.maxx || common.minx > left + w);
        const bool meetsRight = !(right > common.maxx || common.minx > right + w);
        const bool meetsLow = !(low > common.maxy || common.miny > low + h);
        const bool meetsHigh = !(high > common.maxy || common.miny > high + h);
        // The first quadrant (lower left, lower right, upper left) that
        // meets the common box, else the upper right.
        const int q = meetsLeft && meetsLow ? 0 : meetsRight && meetsLow ? 1 : meetsLeft && meetsHigh ? 2 : 3;
        cell = 4 * cell + static_cast<std::uint64_t>(q);
        const double x0 = (q & 1) ? right : left, y0 = (q & 2) ? high : low;
        minx = x0;
        maxx = x0 + w;
        miny = y0;
        maxy = y0 + h;
    }
    return (cell << 32) | entry.order;
}

void QuadTreeIndex::SearchData(BoundBox box, VisitorInterface* visitor) const {
    if (m_nodes.empty() || !visitor) return;
    std::vector<const QuadTreeEntry*> hits;
    Collect(0, box, visitor, hits);
    if (hits.size() > 1) {
        std::vector<std::pair<std::uint64_t, const QuadTreeEntry*>> keyed;
        keyed.reserve(hits.size());
        for (const QuadTreeEntry* e : hits) keyed.emplace_back(OrderKey(*e, box), e);
        auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(keyed.begin(), keyed.end(), byKey)) std::sort(keyed.begin(), keyed.end(), byKey);
        for (std::size_t i = 0; i < keyed.size(); ++i) hits[i] = keyed[i].second;
    }
    for (const QuadTreeEntry* e : hits) {
        if (visitor->IsInterrupt()) return;
        visitor->Access(e->item);
    }
}

bool QuadTreeIndex::Visit(std::int32_t node, const BoundBox& query, VisitorInterface* visitor) const {
    if (visitor->IsInterrupt()) return false;
    const QuadTreeNode& n = m_nodes[node];
    std::uint8_t coarse[4];
    CoarseFrame(n, m_scales[static_cast<std::size_t>(n.depth)]).Steps(query, coarse);
    for (const QuadTreeEntry& e : n.entries) {
        if (CoarseApart(e.coarse, coarse) || Apart(BoxOf(e), query)) continue;
        if (visitor->IsInterrupt()) return false;
        visitor->Access(e.item);
    }
    for (std::int32_t child : n.child) {
        if (child >= 0 && !CoarseApart(m_nodes[child].held, coarse) && !Visit(child, query, visitor)) return false;
    }
    return true;
}

namespace {

// Takes every item a search meets.
class TakeAll final : public VisitorInterface {
public:
    void Access(void*) override {}
    void Release() override {}
};

}  // namespace

void QuadTreeIndex::SearchInInsertionOrder(BoundBox box, std::vector<void*>& out) const {
    out.clear();
    if (m_nodes.empty()) return;
    TakeAll all;
    std::vector<const QuadTreeEntry*> hits;
    Collect(0, box, &all, hits);
    // Each entry's place in the insertion order with its item, sorted by it.
    std::vector<std::pair<std::uint32_t, void*>> placed;
    placed.reserve(hits.size());
    for (const QuadTreeEntry* e : hits) placed.emplace_back(e->order, e->item);
    auto byOrder = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(placed.begin(), placed.end(), byOrder);
    out.reserve(placed.size());
    for (const auto& p : placed) out.push_back(p.second);
}

void QuadTreeIndex::SearchUnordered(BoundBox box, VisitorInterface* visitor) const {
    if (m_nodes.empty() || !visitor) return;
    Visit(0, box, visitor);
}
