#pragma once

// Hand-made rout data for the tool-path tests: a layer in a test step that
// carries the rout-net hand-over list, its loops drawn the way the rout
// analysis draws them (outlines as lines, other loops as surfaces naming
// their loop under "ptr_routLoop").

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "auditcore/outline/RoutLoop.h"
#include "auditcore/testsupport/TestBoard.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrRouting.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "platform/Variant.h"

inline std::vector<AcGePoint2d> RectPoints(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct RoutDataFixture {
    TestBoard b;
    ZrLayerref* data = nullptr;
    list_head head;
    std::vector<std::unique_ptr<RoutNet>> nets;

    explicit RoutDataFixture(const std::wstring& name) {
        list_init(&head);
        data = b.AddLayer(name, LAYER_ROUT);
        Attribute* table = Attribute::Create();
        table->SetValue("ptr_layerref_RoutData", _variant_t::FromPointer(&head));
        data->SetObjectAttribute(table);
    }
    ~RoutDataFixture() {
        for (auto& n : nets) list_del(&n->links);
    }

    RoutNet* AddNet() {
        nets.push_back(std::make_unique<RoutNet>());
        list_add_tail(&nets.back()->links, &head);
        return nets.back().get();
    }

    RoutLoop* AddLoop(RoutNet* net, const std::vector<AcGePoint2d>& points, BoardAttribute attribute,
                      bool surface = true) {
        RoutLoop* loop = CreateRoutLoop();
        loop->points = points;
        loop->attribute = attribute;
        net->loops.push_back(loop);
        if (surface) {
            ZrSurface* s = b.AddRegion(data, {points});
            Attribute* table = Attribute::Create();
            table->SetValue("ptr_routLoop", _variant_t::FromPointer(loop));
            s->SetObjectAttribute(table);
        } else {
            for (size_t i = 0; i < points.size(); ++i)
                b.AddLine(data, points[i], points[(i + 1) % points.size()], 0.0);
        }
        TestBoard::Refresh(data);
        return loop;
    }
};

inline std::vector<ZrEntity*> RoutMembers(ZrRouting* r) {
    std::vector<ZrEntity*> out;
    list_head* h = r->GetRoutingHead();
    for (list_head* p = h->next; p != h; p = p->next) out.push_back(static_cast<ZrEntity*>(ZrObject::FromLink(p)));
    return out;
}

// Length of the rout's lines and arcs.
inline double RoutLength(ZrRouting* r) {
    double length = 0;
    for (ZrEntity* m : RoutMembers(r)) {
        if (auto* s = dynamic_cast<ZrSeg*>(m)) length += s->GetLength();
        if (auto* a = dynamic_cast<ZrArc*>(m)) length += a->GetLength();
    }
    return length;
}

// Reads an Excellon rout file as a rout layer of the board and lays its rout
// paths out as line and arc strokes of the path's tool on a second rout
// layer, the form the rout analysis reads. Null when the file cannot be read
// or gives no strokes.
inline ZrLayerref* ImportRoutStrokes(TestBoard& b, const std::string& path, const std::wstring& name,
                                     ZeroOmitted zeros) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    ZrLayerref* rout = b.AddLayer(name, LAYER_ROUT);
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size() + 1);
    FileFormat* format = FileFormat::Create(FILE_EXCELLON, name.c_str(), buffer, static_cast<int>(text.size() + 1), 2,
                                            4, ZR_UNIT_INCH, true, zeros, 0.0, 0.0);
    rout->SetFileFormat(format);
    ExcellonParse reader(format, rout);
    reader.SetRout(true);
    reader.ImportExcellon();
    ZrLayerref* strokes = b.AddLayer(name + L".strokes", LAYER_ROUT);
    for (ZrEntity* e : rout->GetAllEntity()) {
        auto* r = dynamic_cast<ZrRouting*>(e);
        if (!r) continue;
        const double d = r->GetSymbol() ? r->GetSymbol()->GetBoundBox().Width() : 0.0;
        for (ZrEntity* m : RoutMembers(r)) {
            ZrEntity* piece = m->Clone();
            piece->SetSymbol(b.Circle(strokes, d));
            strokes->AppendEntity(piece);
        }
    }
    TestBoard::Refresh(strokes);
    return strokes->GetAllEntity().empty() ? nullptr : strokes;
}
