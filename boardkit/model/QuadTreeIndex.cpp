#include "boardkit/model/QuadTreeIndex.h"

#include <algorithm>
#include <utility>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// Touching boxes meet. A box with a NaN edge meets every box, an empty box
// none.
bool Apart(const BoundBox& a, const BoundBox& b) {
    return a.minx > b.maxx || b.minx > a.maxx || a.miny > b.maxy || b.miny > a.maxy;
}

// The quadrant of the cell that holds the box's centre (GetSubBox numbering:
// bit 0 right half, bit 1 upper half).
int QuadrantOf(const QuadTreeNode& node, const BoundBox& box) {
    const double half = node.side / 2;
    const AcGePoint2d c = box.Center();
    return (c.x >= node.minx + half ? 1 : 0) | (c.y >= node.miny + half ? 2 : 0);
}

}  // namespace

BoundBox ZrEntityInserter::GetDataBox(void* item) {
    return static_cast<ZrEntity*>(item)->GetBoundBox();
}

bool ZrEntityInserter::Intersect(void* item, BoundBox& box) {
    return static_cast<ZrEntity*>(item)->ConnectWithBoundbox(box);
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
    m_nodes.push_back(std::move(root));
}

BoundBox QuadTreeIndex::GetRootBox() const {
    return m_rootBox;
}

void QuadTreeIndex::InsertData(void* item, InserterInterface* inserter) {
    if (m_nodes.empty() || !inserter || inserter->IsInterrupt()) return;
    QuadTreeEntry entry;
    entry.box = inserter->GetDataBox(item);
    entry.item = item;
    entry.order = static_cast<std::uint32_t>(m_nCount++);
    // An empty box (found by no search) or one with a NaN edge (found by
    // every search) has no place below the root.
    if (!entry.box.IsValid()) {
        m_nodes.front().entries.push_back(entry);
        return;
    }
    Place(0, entry);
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

}  // namespace

void QuadTreeIndex::InsertAll(const std::vector<void*>& items, InserterInterface* inserter) {
    if (m_nodes.empty() || !inserter) return;
    // Which node an entry ends in depends only on its box and on how many
    // entries reach each node, not on the order of placing; the search order
    // comes from the insertion order kept in each entry. The entries
    // themselves are sorted, not indexes to them, so that placing reads them
    // in memory order. They are keyed as they are made, with no second list
    // of them: layers are indexed on several reading threads at once.
    const QuadTreeNode& root = m_nodes.front();
    std::vector<std::pair<std::uint64_t, QuadTreeEntry>> keyed;
    keyed.reserve(items.size());
    for (void* item : items) {
        if (inserter->IsInterrupt()) break;
        QuadTreeEntry entry;
        entry.box = inserter->GetDataBox(item);
        entry.item = item;
        entry.order = static_cast<std::uint32_t>(m_nCount++);
        if (!entry.box.IsValid()) {
            m_nodes.front().entries.push_back(entry);  // as InsertData does
            continue;
        }
        const AcGePoint2d c = entry.box.Center();
        const std::uint32_t z =
            SpreadBits(Step16(c.x, root.minx, root.side)) | (SpreadBits(Step16(c.y, root.miny, root.side)) << 1);
        keyed.emplace_back((static_cast<std::uint64_t>(z) << 32) | entry.order, entry);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& k : keyed) Place(0, k.second);
    // A whole layer was placed at once: the room that growing the node and
    // entry lists left is given back (a board of hundreds of thousands of
    // features would otherwise carry a few megabytes of it).
    std::vector<std::pair<std::uint64_t, QuadTreeEntry>>().swap(keyed);
    for (QuadTreeNode& n : m_nodes) n.entries.shrink_to_fit();
    m_nodes.shrink_to_fit();
}

std::int32_t QuadTreeIndex::ChildFor(std::int32_t node, const QuadTreeEntry& entry) {
    const int q = QuadrantOf(m_nodes[node], entry.box);
    std::int32_t child = m_nodes[node].child[q];
    if (child >= 0) return m_nodes[child].Reach().Contain(entry.box) ? child : -1;
    QuadTreeNode made;
    const QuadTreeNode& parent = m_nodes[node];
    made.side = parent.side / 2;
    made.minx = parent.minx + ((q & 1) ? made.side : 0);
    made.miny = parent.miny + ((q & 2) ? made.side : 0);
    made.depth = parent.depth + 1;
    if (!made.Reach().Contain(entry.box)) return -1;
    child = static_cast<std::int32_t>(m_nodes.size());
    m_nDepthReached = std::max(m_nDepthReached, made.depth);
    m_nodes.push_back(std::move(made));  // invalidates references into m_nodes
    m_nodes[node].child[q] = child;
    return child;
}

void QuadTreeIndex::Place(std::int32_t node, const QuadTreeEntry& entry) {
    for (;;) {
        if (!m_nodes[node].split) break;
        const std::int32_t child = ChildFor(node, entry);
        if (child < 0) break;
        node = child;
    }
    QuadTreeNode& n = m_nodes[node];
    n.entries.push_back(entry);
    if (!n.split && n.depth < MaxDepth && n.entries.size() > static_cast<std::size_t>(LeafCapacity)) Split(node);
}

void QuadTreeIndex::Split(std::int32_t node) {
    std::vector<QuadTreeEntry> held;
    held.swap(m_nodes[node].entries);
    m_nodes[node].split = true;
    // Items that fit no child come back to this node, in their order.
    for (const QuadTreeEntry& e : held) Place(node, e);
    m_nodes[node].entries.shrink_to_fit();
}

void QuadTreeIndex::Collect(std::int32_t node, const BoundBox& query, VisitorInterface* visitor,
                            std::vector<const QuadTreeEntry*>& hits) const {
    if (visitor->IsInterrupt()) return;
    const QuadTreeNode& n = m_nodes[node];
    for (const QuadTreeEntry& e : n.entries) {
        if (!Apart(e.box, query)) hits.push_back(&e);
    }
    for (std::int32_t child : n.child) {
        if (child >= 0 && !Apart(m_nodes[child].Reach(), query)) Collect(child, query, visitor, hits);
    }
}

std::uint64_t QuadTreeIndex::OrderKey(const QuadTreeEntry& entry, const BoundBox& query) const {
    // Where the item first meets the query: the lower-left corner of the
    // common box, placed in the order grid by halving the root box the way
    // BoundBox::GetSubBox does, taking at each level the first quadrant
    // (lower left, lower right, upper left, upper right) that meets it.
    BoundBox common;
    if (!entry.box.Intersect(query, common)) common = entry.box;
    std::uint64_t cell = 0;
    BoundBox box = m_rootBox;
    for (int level = 0; level < OrderGridLevels; ++level) {
        int q = 0;
        BoundBox sub = box.GetSubBox(0);
        while (q < 3 && Apart(sub, common)) sub = box.GetSubBox(++q);
        cell = 4 * cell + static_cast<std::uint64_t>(q);
        box = sub;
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
    for (const QuadTreeEntry& e : n.entries) {
        if (Apart(e.box, query)) continue;
        if (visitor->IsInterrupt()) return false;
        visitor->Access(e.item);
    }
    for (std::int32_t child : n.child) {
        if (child >= 0 && !Apart(m_nodes[child].Reach(), query) && !Visit(child, query, visitor)) return false;
    }
    return true;
}

void QuadTreeIndex::SearchUnordered(BoundBox box, VisitorInterface* visitor) const {
    if (m_nodes.empty() || !visitor) return;
    Visit(0, box, visitor);
}
