#include "boardkit/model/ZrGlDraw.h"

#include <GL/gl.h>

#include <array>

#include "boardkit/model/ZrDrawBatch.h"
#include "boardkit/model/ZrSoftRaster.h"

namespace {

// The colour SetGlColour gave the renderer last on this thread: asking the
// renderer would cost a round trip for every feature drawn.
thread_local std::uint32_t g_rendererColour = 0xFFFFFF;

}  // namespace

void SetGlColour(std::uint32_t colour) {
    if (ZrSoftRaster* raster = ZrSoftRaster::Current()) {
        raster->SetColour(colour & 0xFFFFFF);
        return;
    }
    ZrDrawBatch* batch = ZrDrawBatch::Current();
    // Within a batch every colour is set here: the same colour again (as
    // most features of a layer ask) leaves the renderer as it is.
    if (batch && batch->Holds(colour & 0xFFFFFF)) return;
    g_rendererColour = colour & 0xFFFFFF;
    // Figures gathered in the colour before are drawn first.
    if (batch) batch->Colour(colour & 0xFFFFFF);
    glColor3ub(static_cast<GLubyte>(colour & 0xFF), static_cast<GLubyte>((colour >> 8) & 0xFF),
               static_cast<GLubyte>((colour >> 16) & 0xFF));
}

std::uint32_t CurrentGlColour() {
    if (ZrSoftRaster* raster = ZrSoftRaster::Current()) return raster->Colour();
    return g_rendererColour;
}

void PlainGlColours(bool lighting) {
    if (ZrSoftRaster::Current()) return;
    if (lighting) glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_LOGIC_OP);
}

void SetGlStipple(bool on) {
    if (ZrSoftRaster::Current()) return;
    // Figures gathered before the change are drawn with the stipple they
    // were drawn under.
    if (ZrDrawBatch* batch = ZrDrawBatch::Current()) batch->Flush();
    if (on) {
        glEnable(GL_POLYGON_STIPPLE);
        glPolygonStipple(CheckerboardStipple());
    } else {
        glDisable(GL_POLYGON_STIPPLE);
    }
}

const unsigned char* CheckerboardStipple() {
    static const std::array<GLubyte, 128> pattern = [] {
        std::array<GLubyte, 128> rows{};
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = (i / 4) % 2 == 0 ? 0xAA : 0x55;
        return rows;
    }();
    return pattern.data();
}
