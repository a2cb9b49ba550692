#include "boardkit/model/QuadTreeIndex.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrMempool.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// Split rule of ExtendTree.
constexpr std::size_t kMinSplitItems = 51;
constexpr std::size_t kMaxSmallItems = 1024;
constexpr double kSmallShare = 0.5;
// Largest root depth: 4^15 slots already ask the pool for 8 GiB.
constexpr int kMaxDepth = 15;

void DestroyTreeCells(QuadTree* tree) {
    const std::size_t n = tree->SlotCount();
    for (std::size_t i = 0; i < n; ++i) {
        QuadTreeCell::Destroy(tree->cells[i]);
        tree->cells[i] = nullptr;
    }
}

// Touching boxes meet.
bool Apart(const BoundBox& a, const BoundBox& b) {
    return a.minx > b.maxx || b.minx > a.maxx || a.miny > b.maxy || b.miny > a.maxy;
}

}  // namespace

QuadTreeCell* QuadTreeCell::Create(const BoundBox& box) {
    QuadTreeCell* cell = new QuadTreeCell();
    cell->content.items = new std::vector<void*>();
    cell->box = box;
    return cell;
}

void QuadTreeCell::Destroy(QuadTreeCell* cell) {
    if (!cell) return;
    if (cell->leaf) {
        delete cell->content.items;
    } else if (cell->content.tree) {
        DestroyTreeCells(cell->content.tree);
    }
    delete cell;
}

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

void InsertVisitor::Visit(QuadTreeCell*& slot, const BoundBox& cellBox) {
    if (!slot) slot = QuadTreeCell::Create(cellBox);
    slot->content.items->push_back(m_item);
}

void DataVisitor::Visit(QuadTreeCell*& slot, const BoundBox&) {
    if (!slot || !m_visitor) return;
    for (void* item : *slot->content.items) m_visitor->Access(item);
}

QuadTreeIndex::QuadTreeIndex() : m_pPool(ZrCreateMempool()) {}

QuadTreeIndex::~QuadTreeIndex() {
    if (m_pRoot) DestroyTreeCells(m_pRoot);
    ZrDestroyMempool(m_pPool);
}

QuadTreeIndex* QuadTreeIndex::Create() {
    return new QuadTreeIndex();
}

void QuadTreeIndex::Release() {
    delete this;
}

QuadTree* QuadTreeIndex::NewTree(const BoundBox& box, int depth) {
    if (depth < 0 || depth > kMaxDepth) return nullptr;
    void* header = ZrMempoolMalloc(m_pPool, sizeof(QuadTree));
    if (!header) return nullptr;
    QuadTree* tree = new (header) QuadTree();
    tree->box = box;
    tree->depth = depth;
    const std::size_t bytes = tree->SlotCount() * sizeof(QuadTreeCell*);
    tree->cells = static_cast<QuadTreeCell**>(ZrMempoolMalloc(m_pPool, bytes));
    if (!tree->cells) {
        ZrMempoolFree(m_pPool, header);
        return nullptr;
    }
    std::memset(tree->cells, 0, bytes);
    return tree;
}

void QuadTreeIndex::CreateTree(int depth, BoundBox box) {
    if (m_pRoot) {
        // The old slot array stays in the pool until the pool goes; its
        // heap cells go now.
        DestroyTreeCells(m_pRoot);
        m_pRoot = nullptr;
    }
    m_depth = depth;
    box.Extend(0.01);
    const double half = std::max(box.Width(), box.Height()) / 2;
    const AcGePoint2d c = box.Center();
    m_pRoot = NewTree(BoundBox(c.x - half, c.x + half, c.y - half, c.y + half), depth);
}

void QuadTreeIndex::InsertData(void* item, InserterInterface* inserter) {
    if (!m_pRoot || !inserter) return;
    BoundBox query = inserter->GetDataBox(item);
    InsertVisitor visitor(item, inserter);
    VisitorBranch(0, 0, m_pRoot, m_pRoot->box, query, &visitor);
}

void QuadTreeIndex::VisitorBranch(int level, std::size_t slot, QuadTree* tree, BoundBox cellBox, BoundBox& query,
                                  VisitorQuadNodeInterface* visitor) {
    if (visitor->IsInterrupt()) return;
    if (level == tree->depth) {
        QuadTreeCell*& cell = tree->cells[slot];
        if (cell && !cell->leaf) {
            QuadTree* sub = cell->content.tree;
            VisitorBranch(0, 0, sub, sub->box, query, visitor);
        } else {
            visitor->Visit(cell, cellBox);
        }
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const BoundBox sub = cellBox.GetSubBox(i);
        if (Apart(sub, query)) continue;
        VisitorBranch(level + 1, 4 * slot + static_cast<std::size_t>(i), tree, sub, query, visitor);
    }
}

void QuadTreeIndex::SearchData(BoundBox box, VisitorInterface* visitor) {
    if (!m_pRoot || !visitor) return;
    DataVisitor data(visitor);
    VisitorBranch(0, 0, m_pRoot, m_pRoot->box, box, &data);
}

int QuadTreeIndex::GetExtendSize(int count) {
    int depth = 1;
    long long b = 2;
    while (10 * b * b <= count) {
        ++depth;
        b *= 2;
    }
    return depth;
}

void QuadTreeIndex::SplitCell(QuadTreeCell* cell, InserterInterface* inserter) {
    std::vector<void*>* items = cell->content.items;
    QuadTree* sub = NewTree(cell->box, GetExtendSize(static_cast<int>(items->size())));
    if (!sub) return;  // no memory: the cell stays a leaf
    for (void* item : *items) {
        BoundBox query = inserter->GetDataBox(item);
        // Not interruptible: a cell moves into its sub-tree whole.
        InsertVisitor visitor(item, nullptr);
        VisitorBranch(0, 0, sub, sub->box, query, &visitor);
    }
    delete items;
    cell->leaf = false;
    cell->content.tree = sub;
}

void QuadTreeIndex::ExtendTree(InserterInterface* inserter) {
    if (!m_pRoot || !inserter) return;
    const std::size_t n = m_pRoot->SlotCount();
    for (std::size_t i = 0; i < n; ++i) {
        // An interrupted build stops between cells.
        if (inserter->IsInterrupt()) return;
        QuadTreeCell* cell = m_pRoot->cells[i];
        if (!cell || !cell->leaf || cell->content.items->size() < kMinSplitItems) continue;
        const double half = kSmallShare * cell->box.Area();
        std::size_t small = 0, large = 0;
        for (void* item : *cell->content.items) {
            BoundBox common;
            if (inserter->GetDataBox(item).Intersect(cell->box, common) && common.Area() < half) {
                ++small;
            } else {
                ++large;
            }
        }
        if (small >= kMinSplitItems && small <= kMaxSmallItems && large * large < small) SplitCell(cell, inserter);
    }
}

void QuadTreeIndex::EraseData(BoundBox, EraserInterface*) {}
