/*
 * Sends colour and stipple changes to the raster the thread currently draws on or, when there is
 * none, to OpenGL, so drawing code need not know its target. Each raster keeps its own colour,
 * while the renderer's is mirrored per thread.
 */
#include "boardkit/model/ZrGlDraw.h"

#include <GL/gl.h>

#include <array>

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
    g_rendererColour = colour & 0xFFFFFF;
    // Red is the low byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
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
    if (ZrSoftRaster* raster = ZrSoftRaster::Current()) {
        raster->SetStipple(on);
        return;
    }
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
        // Four bytes make one row of 32 pixels: byte 3 is in row 0 and gets 0xAA, byte 4 starts
        // row 1 and gets 0x55.
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = (i / 4) % 2 == 0 ? 0xAA : 0x55;
        return rows;
    }();
    return pattern.data();
}
