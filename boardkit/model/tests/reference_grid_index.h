#pragma once

// The fixed-grid index the layers used before the loose quadtree, kept as a
// reference for tests that compare search results: a square root box cut
// into a 2^depth by 2^depth grid of cells, each holding every item whose box
// meets it, and after insertion a one-level refinement of crowded cells of
// small items into a grid of their own. A search hands over every item of
// every cell the query meets, with repeats, in cell order.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "boardkit/model/QuadTreeIndex.h"

namespace reference_index {

class GridIndex {
public:
    void CreateTree(int depth, BoundBox box) {
        box.Extend(0.01);
        const double half = std::max(box.Width(), box.Height()) / 2;
        const AcGePoint2d c = box.Center();
        m_root = std::make_unique<Grid>(BoundBox(c.x - half, c.x + half, c.y - half, c.y + half), depth);
    }

    void InsertData(void* item, InserterInterface* inserter) {
        if (!m_root) return;
        const BoundBox query = inserter->GetDataBox(item);
        Walk(*m_root, 0, 0, m_root->box, query, [item](Cell& cell) { cell.items.push_back(item); });
    }

    void ExtendTree(InserterInterface* inserter) {
        if (!m_root) return;
        for (Cell& cell : m_root->cells) {
            if (cell.sub || cell.items.size() < 51) continue;
            const double half = 0.5 * cell.box.Area();
            std::size_t small = 0, large = 0;
            for (void* item : cell.items) {
                BoundBox common;
                if (inserter->GetDataBox(item).Intersect(cell.box, common) && common.Area() < half) {
                    ++small;
                } else {
                    ++large;
                }
            }
            if (small < 51 || small > 1024 || large * large >= small) continue;
            cell.sub = std::make_unique<Grid>(cell.box, ExtendSize(static_cast<int>(cell.items.size())));
            for (void* item : cell.items) {
                const BoundBox query = inserter->GetDataBox(item);
                Walk(*cell.sub, 0, 0, cell.sub->box, query, [item](Cell& c) { c.items.push_back(item); });
            }
            cell.items.clear();
        }
    }

    void SearchData(BoundBox box, VisitorInterface* visitor) {
        if (!m_root) return;
        Walk(*m_root, 0, 0, m_root->box, box, [visitor](Cell& cell) {
            for (void* item : cell.items) visitor->Access(item);
        });
    }

private:
    struct Grid;
    struct Cell {
        BoundBox box;
        std::vector<void*> items;
        std::unique_ptr<Grid> sub;
    };
    struct Grid {
        Grid(const BoundBox& b, int d) : box(b), depth(d), cells(std::size_t(1) << (2 * d)) {}
        BoundBox box;
        int depth;
        std::vector<Cell> cells;
    };

    static int ExtendSize(int count) {
        int depth = 1;
        long long b = 2;
        while (10 * b * b <= count) {
            ++depth;
            b *= 2;
        }
        return depth;
    }

    static bool Apart(const BoundBox& a, const BoundBox& b) {
        return a.minx > b.maxx || b.minx > a.maxx || a.miny > b.maxy || b.miny > a.maxy;
    }

    template <class Visit>
    void Walk(Grid& grid, int level, std::size_t slot, BoundBox cellBox, const BoundBox& query, Visit visit) {
        if (level == grid.depth) {
            Cell& cell = grid.cells[slot];
            if (cell.sub) {
                Walk(*cell.sub, 0, 0, cell.sub->box, query, visit);
            } else {
                cell.box = cellBox;
                visit(cell);
            }
            return;
        }
        for (int i = 0; i < 4; ++i) {
            const BoundBox sub = cellBox.GetSubBox(i);
            if (Apart(sub, query)) continue;
            Walk(grid, level + 1, 4 * slot + static_cast<std::size_t>(i), sub, query, visit);
        }
    }

    std::unique_ptr<Grid> m_root;
};

}  // namespace reference_index
