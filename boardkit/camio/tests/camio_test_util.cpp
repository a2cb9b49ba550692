/*
 * Gives the reader tests their fixtures and their ways to compare results. MakeFormat wraps a text
 * as an in-memory file, and ReadGerber runs the Gerber reader over it into a layer that the holder
 * releases. A layer is then judged either as text, through DumpLayer and MatchesGolden, or by the
 * area it covers, through UnionArea. ReaderDefinesApertures and TestDataDir tell a test whether
 * what it depends on is present.
 */
#include "boardkit/camio/tests/camio_test_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "boardkit/camio/RS274XParse.h"
#include "boardkit/model/ZrArc.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSeg.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSurface.h"
#include "boardkit/model/ZrSymbol.h"
#include "boardkit/shapes/ZrGeo.h"
#include "boardkit/shapes/ZrGeoBoolean.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"

namespace camio_test {

FileFormat* MakeFormat(const std::string& text, FileType type) {
    char* buffer = new char[text.size() + 1];
    // Copied by length, so zero bytes inside the text survive. The buffer goes to the format and
    // is not freed here.
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return FileFormat::Create(type, L"fixture.gbr", buffer, static_cast<int>(text.size() + 1), 2, 5, ZR_UNIT_INCH, true,
                              ZERO_TRAILING, 0.0, 0.0);
}

GerberLayer::~GerberLayer() {
    // The layer ref owns the format.
    if (layer) layer->Release();
}

void ReadGerber(const std::string& text, GerberLayer& out) {
    // Expects a fresh holder: the pointers are overwritten, and a layer already held would not be
    // released.
    out.layer = ZrLayerref::Create();
    out.format = MakeFormat(text);
    // The layer has its format before the reader starts; from then on releasing the layer covers
    // both, as the destructor relies on.
    out.layer->SetFileFormat(out.format);
    RS274XParse reader(out.format, out.layer);
    reader.ImprotRs274x();
    // Read after the import, so it is the polarity the file ends with.
    out.positive = reader.GetLayerPolarity();
}

namespace {

std::string Num(double v) {
    // Rounding to 1e-6 hides floating-point noise from the golden files. It can turn -0.0000004
    // into a negative zero, which the next line replaces, so no stray sign appears.
    double r = std::round(v * 1e6) / 1e6;
    if (r == 0.0) r = 0.0;  // no "-0"
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", r);
    return text;
}

std::string Pt(const AcGePoint2d& p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }

const char* KindName(EntityType kind) {
    switch (kind) {
    case ENTITY_SEG:
        return "seg";
    case ENTITY_ARC:
        return "arc";
    case ENTITY_FLASH:
        return "flash";
    case ENTITY_SURFACE:
        return "surface";
    case ENTITY_ROUTING:
        return "routing";
    case ENTITY_TEXT:
        return "text";
    }
    return "other";
}

// Makes one self-contained line per entity, since DumpLayer sorts the lines and nothing may depend
// on a neighbour. The golden files hold this text, so changing the wording here means writing them
// again.
std::string Describe(ZrEntity* e) {
    std::string line = KindName(e->GetEntityType());
    switch (e->GetEntityType()) {
    case ENTITY_SEG: {
        auto* s = static_cast<ZrSeg*>(e);
        line += " " + Pt(s->GetStartPoint()) + "-" + Pt(s->GetEndPoint());
        break;
    }
    case ENTITY_ARC: {
        auto* a = static_cast<ZrArc*>(e);
        const ZrArcData* d = a;
        line += " " + Pt(d->GetStartPoint()) + "-" + Pt(d->GetEndPoint()) + " c" + Pt(d->GetCenterPoint()) +
                (d->IsCCW() ? " ccw" : " cw");
        break;
    }
    case ENTITY_FLASH:
        line += " " + Pt(static_cast<ZrFlash*>(e)->GetPosition());
        break;
    case ENTITY_SURFACE: {
        auto* s = static_cast<ZrSurface*>(e);
        int loops = 0;
        std::string counts;
        // The loops hang on a ring of links, so the walk ends when it comes back to the head, and
        // an empty ring gives no loops.
        for (list_head* p = s->GetLoopHead()->next; p != s->GetLoopHead(); p = p->next) {
            ++loops;
            counts += " " + std::to_string(ZrGeoLoop::FromLink(p)->GetVertexCount());
        }
        const BoundBox box = e->GetBoundBox();
        line += " loops " + std::to_string(loops) + " vertices" + counts + " box " + Pt(AcGePoint2d(box.minx, box.miny)) +
                "-" + Pt(AcGePoint2d(box.maxx, box.maxy));
        break;
    }
    default:
        break;
    }
    ZrSymbol* symbol = e->GetSymbol();
    // -1 stands for an entity without a symbol.
    line += " sym " + std::to_string(symbol ? symbol->GetSymbolIndex() : -1);
    line += e->IsPositive() ? " +" : " -";
    return line;
}

}  // namespace

std::string DumpLayer(ZrLayerref* layer) {
    std::ostringstream out;
    std::vector<ZrEntity*> entities = layer->GetAllEntity();
    // An ordered map, so the kinds appear by name and not in the order the reader met them.
    std::map<std::string, int> counts;
    std::vector<std::string> lines;
    for (ZrEntity* e : entities) {
        ++counts[KindName(e->GetEntityType())];
        lines.push_back(Describe(e));
    }
    // Sorting makes the dump independent of the order of the entities; the symbols below keep the
    // layer's own order.
    std::sort(lines.begin(), lines.end());
    out << "entities";
    for (const auto& kv : counts) out << " " << kv.first << "=" << kv.second;
    out << "\n";
    for (ZrSymbol* s : layer->GetAllSymbol()) {
        const BoundBox box = s->GetBoundBox();
        out << "symbol " << s->GetSymbolIndex() << " kind " << static_cast<int>(s->GetSymbolType()) << " \""
            << ZrWStringToString(s->GetName()) << "\" size " << Num(box.maxx - box.minx) << "x"
            << Num(box.maxy - box.miny) << "\n";
    }
    for (const std::string& line : lines) out << line << "\n";
    return out.str();
}

double UnionArea(ZrLayerref* layer) {
    std::vector<ZrGeoShape*> shapes;
    for (ZrEntity* e : layer->GetAllEntity()) {
        // One entity may append several shapes, so the loop below starts where this entity's own
        // shapes begin.
        const std::size_t first = shapes.size();
        e->TransToGeoShapes(shapes);
        for (std::size_t k = first; k < shapes.size(); ++k) {
            // The union takes surfaces only: discs, quads and strokes are
            // turned into the surfaces they cover first.
            ZrGeo* geo = shapes[k]->GetGeoRef();
            if (geo && geo->GetGeoType() != GEO_SURFACE) {
                // The surface is made before the old shape is released, because the geometry it is
                // made from belongs to that shape.
                ZrGeoSurface* surface = geo->TransToSurface();
                shapes[k]->Release();
                shapes[k] = ZrGeoShape::Create(surface);
            }
            // Set after the conversion, since a replaced shape is new and does not carry the
            // entity's polarity.
            shapes[k]->SetPositive(e->IsPositive());
        }
    }
    std::vector<ZrGeoShape*> united;
    Contourize(shapes, united);
    double area = 0.0;
    for (ZrGeoShape* s : united) {
        if (s->GetGeoRef() && s->GetGeoRef()->GetGeoType() == GEO_SURFACE) area += static_cast<ZrGeoSurface*>(s->GetGeoRef())->GetArea();
        s->Release();
    }
    // The union has its own shapes, released above as they are measured; the input shapes are
    // still ours and go here.
    for (ZrGeoShape* s : shapes) s->Release();
    return area;
}

::testing::AssertionResult MatchesGolden(const std::string& name, const std::string& text) {
    const std::string path = std::string(PELLORA_SOURCE_DIR) + "/boardkit/camio/tests/golden/" + name;
    // Being set is enough, whatever the value. In this mode nothing is compared, so the test
    // passes with whatever the reader now produces.
    if (std::getenv("PELLORA_UPDATE_GOLDEN")) {
        // Binary here and when reading, so line ends are not translated and the comparison is
        // exact to the byte.
        std::ofstream(path, std::ios::binary) << text;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no golden file " << path << "; actual:\n" << text;
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from " << path << "\nexpected:\n"
                                         << expected.str() << "actual:\n"
                                         << text;
}

bool ReaderDefinesApertures() {
    GerberLayer probe;
    // The smallest useful file: a format, a unit, one round aperture and one flash of it. If the
    // layer ends up without symbols, the reader did not take the definition.
    ReadGerber("%FSLAX26Y26*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*M02*", probe);
    return !probe.layer->GetAllSymbol().empty();
}

std::string TestDataDir() {
    const char* env = std::getenv("PELLORA_TESTDATA");
    // An empty variable counts as unset and falls back to the folder of the build.
    const std::string dir = env && *env ? env : PELLORA_TESTDATA_DIR;
    struct stat st {};
    // A path that is missing or is no folder gives "". An override that points nowhere therefore
    // does not fall back to the build's folder.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    return dir;
}

}  // namespace camio_test
