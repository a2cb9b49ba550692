// Texts of the add-text tool and the operation that places them.
#include "auditcore/workspace/ZrString.h"

#include <algorithm>

#include "auditcore/workspace/ZrEditOperations.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolObRound.h"
#include "boardkit/model/ZrSymbolRect.h"
#include "boardkit/shapes/BoundBox.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "platform/ViewHost.h"

// Only stores the values; the font is not read until Init parses it. After that, one of the two
// line builders turns the text into strokes using the current fields, and AddToSpirit or
// AddToWorkLayerref uses the result. The strokes do not follow later changes to position, size or
// text, so a builder has to run again after each change.
ZrString::ZrString(const std::string& fontPath_, const std::string& text_, AcGePoint2d position_, double charWidth_,
                   double charHeight_, double halfLineWidth_, bool positive_, bool mirror_, RotationAngle rotation_)
    : text(text_),
      charWidth(charWidth_),
      charHeight(charHeight_),
      halfLineWidth(halfLineWidth_),
      positive(positive_),
      mirror(mirror_),
      rotation(rotation_),
      position(position_),
      fontPath(fontPath_) {}

int ZrString::Init() {
    font.SetFont(fontPath);
    font.ParsingFontFile();
    return 0;
}

int ZrString::SetFontFilePath(const std::string& path) {
    // Saves parsing the same font again. The constructor already sets fontPath, so calling this
    // with that same path loads nothing; the first load has to come from Init.
    if (path == fontPath) return 0;
    font.SetFont(path);
    font.ParsingFontFile();
    fontPath = path;
    return 0;
}

int ZrString::ClearLineCollection() {
    lines.clear();
    return 0;
}

AcGeVector2d ZrString::GetAlignCenterOffsetVector() const {
    // Moves the text's centre onto position, counting one full cell per byte of text. Four
    // characters of width 2 and height 3 give (-4, -1.5).
    return AcGeVector2d(-static_cast<double>(text.size()) * charWidth / 2, -charHeight / 2);
}

bool ZrString::HasCell() const {
    // Both line builders divide by the cell size, so they give up when either side is not
    // positive.
    return font.GetXsize() > 0.0 && font.GetYsize() > 0.0;
}

AcGePoint2d ZrString::Place(AcGePoint2d p) const {
    // Whole quarter turns, clockwise, exactly.
    double dx = p.x - position.x, dy = p.y - position.y;
    // Brings any rotation value into 0 to 3, negative ones included: -1 becomes 3 and 5 becomes 1.
    const int turns = ((static_cast<int>(rotation) % 4) + 4) % 4;
    for (int t = 0; t < turns; ++t) {
        // One clockwise quarter turn maps (dx, dy) to (dy, -dx), so (2, 1) becomes (1, -2). The
        // old dx must be saved because the next line overwrites it. Swapping signs instead of
        // using sine and cosine adds no rounding.
        const double x = dx;
        dx = dy;
        dy = -x;
    }
    // Mirroring comes after the rotation, so it always flips left and right on the board, about
    // position. In the other order a quarter-turned text would be flipped top to bottom.
    if (mirror) dx = -dx;
    return AcGePoint2d(position.x + dx, position.y + dy);
}

// Fixed-pitch layout: every character owns a cell of charWidth, whatever its strokes cover.
int ZrString::UpdataLineCollection() {
    lines.clear();
    if (!HasCell()) return 0;
    const AcGeVector2d offset = alignCenter ? GetAlignCenterOffsetVector() : AcGeVector2d(0, 0);
    const double bx = font.GetFontLeftBottomX(), by = font.GetFontLeftBottomY();
    // Scales from font units to text size. A font cell 10 wide with charWidth 2 gives a factor of
    // 0.2.
    const double sx = charWidth / font.GetXsize(), sy = charHeight / font.GetYsize();
    const AcGePoint2d base(position.x + offset.x, position.y + offset.y);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const CharInfo* glyph = font.GetLineCollectionChar(text[i]);
        // A character the font lacks leaves its cell blank. The cell position comes from i, so the
        // characters after it do not move up.
        if (!glyph) continue;
        const double cellX = base.x + static_cast<double>(i) * charWidth;
        for (const CharLine& s : glyph->strokes) {
            const AcGePoint2d a(cellX + (s.start.x - bx) * sx, base.y + (s.start.y - by) * sy);
            const AcGePoint2d b(cellX + (s.end.x - bx) * sx, base.y + (s.end.y - by) * sy);
            lines.emplace_back(Place(a), Place(b));
        }
    }
    return 0;
}

int ZrString::UpdataLineCollectionBySpaceBetween() {
    lines.clear();
    // The empty check also protects the subtraction below: size() is unsigned, and 0 - 1 would
    // wrap to a huge count.
    if (text.empty() || !HasCell()) return 0;
    const double bx = font.GetFontLeftBottomX(), by = font.GetFontLeftBottomY();
    const double sx = charWidth / font.GetXsize(), sy = charHeight / font.GetYsize();
    struct Glyph {
        std::vector<AcGeLineSeg2d> strokes;
        BoundBox box;
    };
    std::vector<Glyph> glyphs;
    double total = static_cast<double>(text.size() - 1) * spacing;
    for (char ch : text) {
        const CharInfo* info = font.GetLineCollectionChar(ch);
        // A glyph without strokes has no box to advance by: skipped too.
        if (!info || info->strokes.empty()) continue;
        Glyph g;
        for (const CharLine& s : info->strokes) {
            const AcGePoint2d a((s.start.x - bx) * sx, (s.start.y - by) * sy);
            const AcGePoint2d b((s.end.x - bx) * sx, (s.end.y - by) * sy);
            g.strokes.emplace_back(a, b);
            g.box.Combine(a.x, a.y);
            g.box.Combine(b.x, b.y);
        }
        // The boxes grow by half the line width on each side, so spacing is measured between the
        // drawn edges of the strokes and not between their centre lines.
        g.box.minx -= halfLineWidth;
        g.box.maxx += halfLineWidth;
        g.box.miny -= halfLineWidth;
        g.box.maxy += halfLineWidth;
        total += g.box.maxx - g.box.minx;
        glyphs.push_back(std::move(g));
    }
    const AcGeVector2d offset = alignCenter ? AcGeVector2d(-total / 2, -charHeight / 2) : AcGeVector2d(0, 0);
    double pen = 0.0;
    for (const Glyph& g : glyphs) {
        const double shift = -(g.box.minx + bx);
        for (const AcGeLineSeg2d& s : g.strokes) {
            const AcGePoint2d a(position.x + offset.x + shift + s.startPoint().x + pen,
                                position.y + offset.y + s.startPoint().y);
            const AcGePoint2d b(position.x + offset.x + shift + s.endPoint().x + pen,
                                position.y + offset.y + s.endPoint().y);
            lines.emplace_back(Place(a), Place(b));
        }
        // Proportional advance: a glyph 1.2 wide with spacing 0.3 moves the next one by 1.5.
        pen += g.box.maxx - g.box.minx + spacing;
    }
    return 0;
}

int ZrString::AddToWorkLayerref(ZrWorkspace* workspace, std::vector<ZrLayerref*> layers) {
    // Leaves before any symbol is created, so a text without strokes does not add an unused
    // aperture to the layers.
    if (lines.empty()) return 0;
    std::vector<ZrEntity*> added;
    for (ZrLayerref* layer : layers) {
        if (!layer) continue;
        // Each layer gets a symbol of its own, because the index is chosen from that layer's
        // symbols.
        ZrSymbolCircle* symbol = ZrSymbolCircle::Create();
        symbol->SetRadius(halfLineWidth);
        symbol->SetName(L"r");
        symbol->SetSymbolIndex(zredit::NextSymbolIndex(layer));
        layer->AppendSymbol(symbol);
        for (const AcGeLineSeg2d& l : lines) {
            ZrSeg* seg = ZrSeg::Create();
            seg->SetStartPoint(l.startPoint());
            seg->SetEndPoint(l.endPoint());
            seg->SetSymbol(symbol);
            seg->SetPositive(positive);
            layer->AppendEntity(seg);
            added.push_back(seg);
        }
    }
    // One undo step for every layer: each segment goes back out of its own
    // layer, which it remembers.
    if (workspace && !layers.empty()) workspace->ItemAdd(workspace, layers.front(), added);
    // The strokes are used up here, so a second call adds nothing until a line builder has run
    // again.
    lines.clear();
    return 0;
}

int ZrString::AddToSpirit(ZrSpirit* overlay, AcGePoint2d) {
    // Unlike AddToWorkLayerref this keeps the strokes. The point is unused, since the strokes
    // already contain their position.
    if (!overlay) return 0;
    for (const AcGeLineSeg2d& l : lines) overlay->AppendGeo(new ZrGeoSeg(l.startPoint(), l.endPoint(), halfLineWidth));
    return 0;
}

// ---- The add-text operation ----

void ZrAddStringOperation::AddToWorkLayerref(std::vector<ZrLayerref*> layers) {
    // Rebuilds the strokes first, because the previous placement emptied them and clicking twice
    // without moving the mouse would otherwise add nothing the second time.
    if (!mainString) return;
    mainString->UpdataLineCollection();
    mainString->AddToWorkLayerref(workspace, std::move(layers));
    if (workspace) workspace->WorldRedraw();
}

ZrSymbol* ZrAddStringOperation::SnatchSymbol(ZrJob* job, AcGePoint2d point) {
    return zredit::SnatchSymbol(workspace, job, point);
}

void ZrAddStringOperation::OnMouseMove(AcGePoint2d point) {
    if (!workspace) return;
    ZrSpirit* overlay = workspace->GetSpirit();
    if (overlay) overlay->ClearGeo();
    // While a symbol is being picked no text preview is drawn; the old one has already been
    // removed from the overlay.
    if (snatching || !mainString) return;
    // Besides moving the preview, this fixes where the next click puts the text.
    mainString->position = point;
    mainString->UpdataLineCollection();
    mainString->AddToSpirit(overlay, point);
    if (workspace->GetClientWindow()) workspace->GetClientWindow()->invalidate(true);
}

void ZrAddStringOperation::OnLButtonDown(AcGePoint2d point) {
    ZrJob* job = workspace ? workspace->GetCurJob() : nullptr;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step || !step->GetWorkLayer()) return;
    const std::vector<ZrLayerref*> layers = workspace->GetSelectableLayers();
    if (snatching) {
        ZrSymbol* s = SnatchSymbol(job, point);
        // With nothing under the cursor the picking mode stays on, so the user can try again.
        if (!s) return;
        if (mainString) {
            // Takes the line width from the picked symbol as a half width: a circle gives its
            // radius, a rectangle or obround of width 0.3 gives 0.15. Any other symbol leaves the
            // width alone, but still ends the picking mode.
            if (auto* c = dynamic_cast<ZrSymbolCircle*>(s)) {
                mainString->halfLineWidth = c->GetRadius();
                snatchedRadius = c->GetRadius();
            } else if (auto* r = dynamic_cast<ZrSymbolRect*>(s)) {
                mainString->halfLineWidth = r->GetWidth() / 2;
            } else if (auto* o = dynamic_cast<ZrSymbolObRound*>(s)) {
                mainString->halfLineWidth = o->GetWidth() / 2;
            }
        }
        snatching = 0;
        ZrWorkspace::GetGlobalWorkspace()->GetSubject()->DrawNotify();
        return;
    }
    // The click point is not passed on. The text lands where the last mouse move put it, which is
    // where the preview shows it.
    AddToWorkLayerref(layers);
}

void ZrAddStringOperation::OnSpaceDown() {
    // When placing text, the dummy point does no harm, because placement uses the position from
    // the last mouse move.
    OnLButtonDown(AcGePoint2d(0, 0));
}
