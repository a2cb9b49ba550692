/*
 * Builds the input for tests of IPC records: text lines laid out by fixed column, files holding
 * them, and small boards made in memory. A record starts as 80 blanks and each field is written
 * over its own columns. A board hangs its layers on one job and one step, and its pads and lines
 * draw with circle symbols shared within a layer.
 */
#include "boardkit/camio/tests/ipc_test_util.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrSymbolCircle.h"

namespace ipc_test {

namespace {

// Columns count from 1. Text replaces as many characters as it has, so the length holds unless it
// runs past the end, which lengthens the line.
void Put(std::string& line, int column, const std::string& text) {
    line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

// A sign and at least six digits: -1234 gives "-001234". With its letter that fills eight columns,
// so X at 42 ends just before Y at 50.
std::string Coordinate(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%06ld", v < 0 ? '-' : '+', std::labs(v));
    return buf;
}

ZrSymbol* CircleOf(ZrLayerref* layer, double radius) {
    for (ZrSymbol* s : layer->GetAllSymbol()) {
        auto* c = dynamic_cast<ZrSymbolCircle*>(s);
        if (c && std::fabs(c->GetRadius() - radius) < 1e-9) return c;
    }
    ZrSymbolCircle* c = ZrSymbolCircle::Create();
    c->SetRadius(radius);
    // One above the layer's highest index, so the new symbol's number clashes with none already
    // there.
    c->SetSymbolIndex(layer->GetMaxSymbolIndex() + 1);
    layer->AppendSymbol(c);
    return c;
}

}  // namespace

std::string Line(const Rec& r) {
    std::string line(80, ' ');
    Put(line, 1, r.code);
    Put(line, 4, r.net);
    Put(line, 21, r.refDes);
    if (!r.pin.empty()) Put(line, 27, "-" + r.pin);
    if (r.mid) Put(line, 32, "M");
    if (!r.hole.empty()) Put(line, 33, "D" + r.hole);
    // Index 37 is column 38, just after the hole's "D" and four digits in 33 to 37.
    if (r.plated != ' ') line[37] = r.plated;
    if (!r.access.empty()) Put(line, 39, "A" + r.access);
    if (r.hasXY) {
        Put(line, 42, "X" + Coordinate(r.x));
        Put(line, 50, "Y" + Coordinate(r.y));
    }
    if (!r.sizeX.empty()) Put(line, 58, "X" + r.sizeX);
    if (!r.sizeY.empty()) Put(line, 63, "Y" + r.sizeY);
    if (!r.rotation.empty()) Put(line, 68, "R" + r.rotation);
    if (!r.mask.empty()) Put(line, 73, "S" + r.mask);
    return line;
}

std::string WriteFile(const std::filesystem::path& dir, const std::string& name, const std::vector<std::string>& lines,
                      bool crlf) {
    const std::filesystem::path p = dir / name;
    // Binary mode keeps the chosen line ends as written on Windows too.
    std::ofstream out(p, std::ios::binary);
    for (const std::string& l : lines) out << l << (crlf ? "\r\n" : "\n");
    return p.string();
}

Board::Board() {
    job = ZrJob::Create();
    step = ZrStep::Create();
    job->AppendStep(step);
}

Board::~Board() {
    // Only the job is released; the step and layers were appended to it or below it.
    job->Release();
}

ZrLayerref* Board::AddLayer(const wchar_t* name, LayerType type) {
    ZrLayer* layer = ZrLayer::Create();
    layer->SetName(name);
    layer->SetLayerType(type);
    job->AppendLayer(layer);
    ZrLayerref* r = ZrLayerref::Create();
    r->SetLayer(layer);
    r->setJob(job);
    step->AppendLayerref(r);
    return r;
}

void Board::Pad(ZrLayerref* layer, double x, double y, double radius) {
    ZrFlash* f = ZrFlash::Create();
    f->SetPosition(AcGePoint2d(x, y));
    f->SetSymbol(CircleOf(layer, radius));
    layer->AppendEntity(f);
}

void Board::Line(ZrLayerref* layer, double x1, double y1, double x2, double y2, double radius) {
    ZrSeg* s = ZrSeg::Create();
    s->SetStartPoint(AcGePoint2d(x1, y1));
    s->SetEndPoint(AcGePoint2d(x2, y2));
    s->SetSymbol(CircleOf(layer, radius));
    layer->AppendEntity(s);
}

}  // namespace ipc_test
