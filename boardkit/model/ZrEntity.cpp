/*
 * Implements the behaviour that features share: rarely used data, selection, drawing, distances,
 * mirroring and symbol resizing. The matrix forms of Draw and TransToGeoShapes leave the feature
 * alone: they clone it, lend the clone its look, transform the clone and hand over to the form
 * without a matrix. The lender recorded in the clone leads GetOwnerLayer back to the real layer.
 * Resizing first looks for a fitting symbol that this layer holds and adds a new one when there is
 * none.
 */
#include "boardkit/model/ZrEntity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "boardkit/model/Attribute.h"
#include "boardkit/model/ObjectBlocks.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/model/ZrSymbolUser.h"
#include "boardkit/shapes/ZrGeo.h"

ZrEntity::~ZrEntity() = default;

// Allocates the block on first use. Code that only reads should test m_rare instead, as
// GetDerivedShapes does, so that plain features stay without one.
ZrEntity::Rare& ZrEntity::RareData() {
    if (!m_rare) m_rare = std::make_unique<Rare>();
    return *m_rare;
}

void ZrEntity::setIpcData(IPC_DATA data) {
    Rare& rare = RareData();
    if (rare.ipc)
        *rare.ipc = std::move(data);
    else
        rare.ipc = std::make_unique<IPC_DATA>(std::move(data));
}

const std::vector<ZrGeoShape*>& ZrEntity::GetDerivedShapes() const {
    // One shared empty list serves the features without a block, so the returned reference is
    // valid in either case.
    static const std::vector<ZrGeoShape*> kNone;
    return m_rare ? m_rare->derivedShapes : kNone;
}

// An empty list never causes a block to be made. The swap with a temporary also frees the vector's
// storage, which clear() would keep.
void ZrEntity::SetDerivedShapes(const std::vector<ZrGeoShape*>& shapes) {
    if (!shapes.empty())
        RareData().derivedShapes = shapes;
    else if (m_rare)
        std::vector<ZrGeoShape*>().swap(m_rare->derivedShapes);
}

void ZrEntity::SetSelected(bool on) {
    // The atomic operation changes this one bit and returns the marks from before it. When two
    // threads select the same feature at once, just one of them sees the bit change, so the
    // layer's count moves once.
    const std::uint32_t old = on ? m_marks.fetch_or(kSelected, std::memory_order_relaxed)
                                 : m_marks.fetch_and(~static_cast<std::uint32_t>(kSelected), std::memory_order_relaxed);
    if (((old & kSelected) != 0) == on) return;
    // Only a feature linked in a layer in step's own list counts there (a rout
    // path's member has the path as parent; an unlinked one points to itself).
    const list_head* link = GetLink();
    if (!link->next || link->next == link) return;
    if (auto* layer = dynamic_cast<ZrLayerref*>(GetParent())) layer->CountSelectionChange(on);
}

// This base form ignores the blocks, so a caller can't take it that the copy lies in one. Destroy
// asks IsInBlock to tell the two cases apart.
ZrEntity* ZrEntity::CloneIn(ObjectBlocks& /*blocks*/) {
    return Clone();
}

void ZrEntity::Destroy() {
    if (!IsInBlock()) {
        delete this;
        return;
    }
    // Yields the start of the complete object, which may differ from this pointer. It has to be
    // taken before the destructor runs, because the cast needs the live object's type.
    void* room = dynamic_cast<void*>(this);
    this->~ZrEntity();
    ObjectBlocks::Give(room);
}

void ZrEntity::LendLookTo(ZrEntity* copy) const {
    // Where the copy lives stays the copy's own.
    const std::uint32_t own = copy->GetMarks() & kInBlock;
    // Destroy chooses between delete and returning the room to its block by kInBlock. Copying that
    // bit from the lender could free the copy the wrong way.
    copy->m_marks.store((GetMarks() & ~static_cast<std::uint32_t>(kInBlock)) | own, std::memory_order_relaxed);
    if (m_rare) copy->RareData().ownColor = m_rare->ownColor;
    // Both features point to one table from here on. ReleaseTemporary has to take it off the copy
    // before the copy is released.
    copy->SetObjectAttribute(GetObjectAttribute());
    // A copy of a copy names the first lender, so GetOwnerLayer needs a single step back: if B
    // borrows from A and C from B, C's lender is A.
    copy->RareData().lender = Lender() ? Lender() : this;
}

namespace {

// Releases a temporary copy whose attribute table is only lent.
void ReleaseTemporary(ZrEntity* copy) {
    copy->SetObjectAttribute(nullptr);
    copy->Release();
}

}  // namespace

void ZrEntity::Draw(ZrContext* context, AcGeMatrix2d matrix) {
    ZrEntity* copy = Clone();
    if (!copy) return;
    LendLookTo(copy);
    copy->TransFormBy(matrix);
    copy->Draw(context);
    ReleaseTemporary(copy);
}

void ZrEntity::TransToGeoShapes(AcGeMatrix2d matrix, std::vector<ZrGeoShape*>& shapes) {
    ZrEntity* copy = Clone();
    if (!copy) return;
    LendLookTo(copy);
    copy->TransFormBy(matrix);
    // The caller's vector may already hold shapes of other features; those before this index are
    // left as they are.
    const std::size_t first = shapes.size();
    copy->TransToGeoShapes(shapes);
    // The copy is released now; shapes that named it as their source name
    // this feature instead.
    for (std::size_t i = first; i < shapes.size(); ++i)
        if (shapes[i]->GetSourceEntity() == copy) shapes[i]->SetSourceEntity(this);
    ReleaseTemporary(copy);
}

// Compares boxes, not outlines: a slanting line can count as meeting a box that lies in an empty
// corner of its bounds.
bool ZrEntity::IntersectWith(BoundBox box) {
    return GetBoundBox().IsOverLap(box);
}

// Tries the shapes of both features pair by pair and keeps the nearest pair's points. If either
// feature gives no shapes, the result is HUGE_VAL and p1 and p2 keep the values they came with.
double ZrEntity::DistanceTo(ZrEntity* other, AcGePoint2d& p1, AcGePoint2d& p2) {
    std::vector<ZrGeoShape*> mine, theirs;
    TransToGeoShapes(mine);
    other->TransToGeoShapes(theirs);
    double best = HUGE_VAL;
    bool done = false;
    for (ZrGeoShape* a : mine) {
        for (ZrGeoShape* b : theirs) {
            AcGePoint2d pa, pb;
            const double d = a->GetGeoRef()->DistanceTo(b->GetGeoRef(), pa, pb);
            // Anything under 1e-8 counts as touching and ends the search, since no later pair
            // could be usefully nearer. The flag is needed because break leaves the inner loop
            // only.
            if (d < 1e-8) {
                best = d;
                p1 = pa;
                p2 = pb;
                done = true;
                break;
            }
            if (d < best) {
                best = d;
                p1 = pa;
                p2 = pb;
            }
        }
        if (done) break;
    }
    // The shapes were made for this call, so each is released here, also after an early end of the
    // search.
    for (ZrGeoShape* s : mine) s->Release();
    for (ZrGeoShape* s : theirs) s->Release();
    return best;
}

void ZrEntity::Mirrored(AcGeLineSeg2d line) {
    AcGeMatrix2d m;
    m.setToMirroring(line);
    TransFormBy(m);
}

std::vector<AcGeLineSeg2d> ZrEntity::GetMirrorAixs(const AcGePoint2d& point, const int& mode) {
    std::vector<AcGeLineSeg2d> lines;
    AcGeLineSeg2d vertical, horizontal;
    vertical.set(point, AcGeVector2d::kYAxis);
    horizontal.set(point, AcGeVector2d::kXAxis);
    // Mode 0 gives the vertical line, 1 the horizontal one and 2 both; another mode gives an empty
    // list, which GetMirrorPtn treats as no change.
    if (mode == 0 || mode == 2) lines.push_back(vertical);
    if (mode == 1 || mode == 2) lines.push_back(horizontal);
    return lines;
}

AcGePoint2d& ZrEntity::GetMirrorPtn(AcGePoint2d& point, const std::vector<AcGeLineSeg2d>& lines) {
    // Changes the caller's point in place, one line after another. With both lines through the
    // origin, (1, 2) becomes (-1, 2) and then (-1, -2).
    for (const AcGeLineSeg2d& line : lines) point.mirror(line);
    return point;
}

void ZrEntity::RotateByMatrix(AcGePoint2d centre, double angle) {
    if (std::fabs(angle) < 1e-8) return;
    TransFormBy(AcGeMatrix2d::rotation(angle, centre));
}

namespace {

constexpr double kMilPerMm = 1000.0 / 25.4;

// Builds the name that identifies a resized custom symbol: the base, a caret and the total growth
// in mil, while size is in millimetres. Growing "pad" by 0.0254 gives "pad^1", and growing "pad^2"
// by the same gives "pad^3", so repeated resizes add up in one figure instead of making the name
// longer.
std::wstring ResizedCustomName(const ZrSymbol* s, double size) {
    std::vector<std::wstring> pieces;
    SplitCaretList(s->GetName(), pieces);
    std::wstring base;
    double total = size * kMilPerMm;
    if (pieces.size() <= 1) {
        base = s->GetName();
    } else {
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            if (i) base += L"^";
            base += pieces[i];
        }
        // Text that is no number reads as 0.
        wchar_t* end = nullptr;
        const double last = std::wcstod(pieces.back().c_str(), &end);
        if (end != pieces.back().c_str()) total += last;
    }
    return base + L"^" + FormatTrimmedNumber(total);
}

// Held symbols the resize may reuse: by kind, angle and sizes (a circle's
// radius, or width and height), or by kind, angle and name.
class SymbolFinder {
public:
    virtual ~SymbolFinder() = default;
    virtual ZrSymbol* BySize(SymbolType type, double angle, double w, double h) const = 0;
    virtual ZrSymbol* ByName(SymbolType type, double angle, const std::wstring& name) const = 0;
};

// The angle has to match exactly, with no tolerance. Null entries in the list are skipped.
ZrSymbol* NamedIn(const std::vector<ZrSymbol*>& symbols, SymbolType type, double angle, const std::wstring& name) {
    for (ZrSymbol* c : symbols)
        if (c && c->GetSymbolType() == type && c->GetSymbolAngle() == angle && name == c->GetName()) return c;
    return nullptr;
}

// The first fitting symbol of a list, walked in order.
class ListFinder : public SymbolFinder {
public:
    explicit ListFinder(const std::vector<ZrSymbol*>& symbols) : m_symbols(symbols) {}
    // Call this for circles, rectangles and obrounds only: a kind that is neither of the first two
    // is cast to ZrSymbolObRound. For a circle w is the radius and h is ignored. Sizes match
    // within 1e-8, angles exactly.
    ZrSymbol* BySize(SymbolType type, double angle, double w, double h) const override {
        for (ZrSymbol* c : m_symbols) {
            if (!c || c->GetSymbolType() != type || c->GetSymbolAngle() != angle) continue;
            if (type == SYMBOL_CIRCLE) {
                if (std::fabs(static_cast<ZrSymbolCircle*>(c)->GetRadius() - w) < 1e-8) return c;
                continue;
            }
            double cw = 0, ch = 0;
            if (type == SYMBOL_RECT) {
                cw = static_cast<ZrSymbolRect*>(c)->GetWidth();
                ch = static_cast<ZrSymbolRect*>(c)->GetHeight();
            } else {
                cw = static_cast<ZrSymbolObRound*>(c)->GetWidth();
                ch = static_cast<ZrSymbolObRound*>(c)->GetHeight();
            }
            if (std::fabs(ch - h) < 1e-8 && std::fabs(cw - w) < 1e-8) return c;
        }
        return nullptr;
    }
    ZrSymbol* ByName(SymbolType type, double angle, const std::wstring& name) const override {
        return NamedIn(m_symbols, type, angle, name);
    }

private:
    // A reference, not a copy: the list has to outlive the finder.
    const std::vector<ZrSymbol*>& m_symbols;
};

// The symbols held by a layer in step, looked up by size through its index.
class LayerFinder : public SymbolFinder {
public:
    explicit LayerFinder(ZrLayerref* layer) : m_layer(layer) {}
    ZrSymbol* BySize(SymbolType type, double angle, double w, double h) const override {
        return m_layer->FindSizedSymbol(type, angle, w, h);
    }
    ZrSymbol* ByName(SymbolType type, double angle, const std::wstring& name) const override {
        return NamedIn(m_layer->GetAllSymbol(), type, angle, name);
    }

private:
    ZrLayerref* m_layer;
};

// Makes a rectangle or obround with the source's angle. The sizes stay in millimetres but the name
// gives them in mil: 1.016 by 0.508 with the prefix "rect" is named "rect40x20". The caller has to
// hand the new symbol to a holder.
template <class Sym>
ZrSymbol* MakePair(const wchar_t* prefix, const ZrSymbol* s, double w, double h) {
    Sym* n = Sym::Create();
    n->SetWidth(w);
    n->SetHeight(h);
    n->SetSymbolAngle(s->GetSymbolAngle());
    n->SetName((prefix + FormatTrimmedNumber(w * kMilPerMm) + L"x" + FormatTrimmedNumber(h * kMilPerMm)).c_str());
    return n;
}

}  // namespace

namespace {

// Returns a held symbol of the new size if there is one, otherwise a new one with created set,
// which the caller must then store. Null means that the symbol cannot be resized this way.
ZrSymbol* FindResizedSymbolIn(ZrSymbol* s, double size, int joinKind, const SymbolFinder& held, bool& created) {
    created = false;
    if (!s) return nullptr;
    switch (s->GetSymbolType()) {
        case SYMBOL_CIRCLE: {
            // The size is the change in diameter, so the radius takes half: 0.5 grown by 0.2
            // becomes 0.6. Shrunk by 1.2 it would be -0.1 and is held at 0.
            double r = static_cast<ZrSymbolCircle*>(s)->GetRadius() + size / 2;
            if (r < 0) r = 0;
            if (ZrSymbol* found = held.BySize(SYMBOL_CIRCLE, s->GetSymbolAngle(), r, 0)) return found;
            ZrSymbolCircle* n = ZrSymbolCircle::Create();
            n->SetRadius(r);
            n->SetSymbolAngle(s->GetSymbolAngle());
            n->SetName((L"r" + FormatTrimmedNumber(r * kMilPerMm)).c_str());
            created = true;
            return n;
        }
        case SYMBOL_RECT: {
            auto* rect = static_cast<ZrSymbolRect*>(s);
            double w = rect->GetWidth() + size, h = rect->GetHeight() + size;
            // A square shrunk past nothing becomes 0 by 0, while other rectangles are refused: 1
            // by 1 less 1.5 gives 0 by 0, but 2 by 1 less 1.5 would be 0.5 by -0.5 and gives null.
            if (std::fabs(w - h) < 1e-8 && h < 0) {
                w = h = 0;
            } else if (w < 0 || h < 0) {
                return nullptr;
            }
            if (ZrSymbol* found = held.BySize(SYMBOL_RECT, s->GetSymbolAngle(), w, h)) return found;
            created = true;
            return MakePair<ZrSymbolRect>(L"rect", s, w, h);
        }
        case SYMBOL_OBROUND: {
            auto* ob = static_cast<ZrSymbolObRound*>(s);
            const double w = ob->GetWidth() + size, h = ob->GetHeight() + size;
            // An obround with a negative side is refused, even when both sides are equal.
            if (w < 0 || h < 0) return nullptr;
            if (ZrSymbol* found = held.BySize(SYMBOL_OBROUND, s->GetSymbolAngle(), w, h)) return found;
            created = true;
            return MakePair<ZrSymbolObRound>(L"oval", s, w, h);
        }
        case SYMBOL_TOOL:
        case SYMBOL_USER:
            // User symbols are resized through their job's user-symbol map.
            return nullptr;
        default: {
            const SymbolType t = s->GetSymbolType();
            // The cast to ZrSymbolDiy below rests on this test: a kind let through here must be of
            // that class.
            if (t != SYMBOL_DIY && (t < 6 || t > 22)) return nullptr;
            const std::wstring name = ResizedCustomName(s, size);
            if (ZrSymbol* found = held.ByName(t, s->GetSymbolAngle(), name)) return found;
            ZrSymbolDiy* n = static_cast<ZrSymbolDiy*>(s)->GetResizeGlobal(size, joinKind);
            if (!n) return nullptr;
            n->SetName(name.c_str());
            created = true;
            return n;
        }
    }
}

}  // namespace

ZrSymbol* FindResizedSymbol(ZrSymbol* s, double size, int joinKind, const std::vector<ZrSymbol*>& symbols,
                            bool& created) {
    // The finder is a temporary that lives until the call returns, and the list it refers to is
    // the caller's.
    return FindResizedSymbolIn(s, size, joinKind, ListFinder(symbols), created);
}

ZrLayerref* ZrEntity::GetOwnerLayer() const {
    // A lent copy is looked up through its lender's parent. From a path member the search goes on
    // upwards through the path; a feature outside a layer gives null.
    ZrObject* parent = Lender() ? Lender()->GetParent() : GetParent();
    // A member of a rout path belongs to the layer that holds the path.
    if (const auto* path = dynamic_cast<const ZrEntity*>(parent)) return path->GetOwnerLayer();
    return dynamic_cast<ZrLayerref*>(parent);
}

void ZrEntity::AppendMirrorSymbolToLayer(ZrSymbol* symbol) {
    ZrLayerref* layer = GetOwnerLayer();
    if (layer && symbol) layer->AppendMirrorSymbol(symbol);
}

void ZrEntity::AppendMirrorEntityToLayer(ZrEntity* other) {
    // A rout path member's copy is taken by the new path, not the layer.
    ZrObject* parent = Lender() ? Lender()->GetParent() : GetParent();
    // The direct parent has to be tested first, because GetOwnerLayer passes through the path and
    // would return its layer.
    if (dynamic_cast<ZrEntity*>(parent)) return;
    ZrLayerref* layer = GetOwnerLayer();
    if (layer && other) layer->AppendEntity(other);
}

namespace {

// A user symbol grown by the size, through the job's user-symbol map: the
// drawing under the accumulated name N (base^total) when the job has one,
// otherwise a resized copy of the symbol's own drawing that the job keeps
// under N from then on. The layer in step gets (or already has) a user symbol
// named N on that drawing. Null without a job or a drawing.
ZrSymbol* ResizedUserSymbol(ZrSymbol* s, double size, int joinKind, ZrLayerref* layer) {
    const ZrStep* step = dynamic_cast<ZrStep*>(layer->GetParent());
    // The job comes from the step when the layer's parent is one, otherwise from the layer itself.
    ZrJob* job = step ? step->GetJob() : layer->GetJob();
    if (!job) return nullptr;
    const std::wstring name = ResizedCustomName(s, size);
    const std::string key = ZrWStringToString(name);
    ZrLayerref* drawing = job->GetSymbolUser(key);
    // A drawing known to the job may already have its symbol in this layer. If it has none, a new
    // symbol is put on the same drawing, so one drawing serves each name.
    if (drawing) {
        for (ZrSymbol* c : layer->GetAllSymbol())
            if (c && c->GetSymbolType() == SYMBOL_USER && name == c->GetName()) return c;
    } else {
        ZrLayerref* source = job->GetSymbolUser(ZrWStringToString(s->GetName()));
        if (!source) return nullptr;
        // The growth applies to the drawing under the symbol's present name, while the new name
        // carries the total: "pad^2" grown by 1 mil starts from the drawing "pad^2" and is stored
        // as "pad^3".
        drawing = source->ResizeGlobal(size, joinKind, true);
        drawing->GetLayer()->SetName(name.c_str());
        job->AppendSymbolUser(key, drawing);
    }
    ZrSymbolUser* user = ZrSymbolUser::Create();
    user->SetLayer(drawing);
    user->SetName(name.c_str());
    layer->AppendMirrorSymbol(user);
    return user;
}

}  // namespace

ZrSymbol* ZrEntity::GetResizeGlobalSymbol(const double& size, const int& joinKind) {
    ZrSymbol* s = GetSymbol();
    ZrLayerref* layer = GetOwnerLayer();
    if (!s || !layer) return nullptr;
    // ResizedUserSymbol adds its new symbol to the layer itself, so this path returns before the
    // append below.
    if (s->GetSymbolType() == SYMBOL_USER) return ResizedUserSymbol(s, size, joinKind, layer);
    bool created = false;
    ZrSymbol* r = FindResizedSymbolIn(s, size, joinKind, LayerFinder(layer), created);
    // A symbol found in the layer is already held there; only a new one is added.
    if (r && created) AppendMirrorSymbolToLayer(r);
    return r;
}

void ZrEntity::ResizeBySymbol(double size, int joinKind) {
    ZrSymbol* s = GetResizeGlobalSymbol(size, joinKind);
    // Without a resized symbol the feature keeps its old one and is not marked dirty here.
    if (!s) return;
    SetSymbol(s);
    SetDirty(true);
}

ZrSymbol* ZrEntity::MirroredSymbol(ZrSymbol* symbol, int mode) {
    if (!symbol) return nullptr;
    bool created = false;
    ZrSymbol* m = symbol->SetToMirroring(mode, &created);
    // The flag starts false, so the layer receives the mirrored symbol only when SetToMirroring
    // reports that it made one.
    if (created) AppendMirrorSymbolToLayer(m);
    return m;
}
