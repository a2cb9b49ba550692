// The software renderer is loaded with the first drawing context, not with
// the libraries: reading a board into layers maps none of it, and drawing
// still works once a context is made.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "boardkit/camio/tests/camio_test_util.h"
#include "boardkit/model/ZrLayerref.h"
#include "platform/OSMesaSurface.h"

namespace {

bool RendererMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libOSMesa") != std::string::npos) return true;
    return false;
}

// One program with one test: no other test can have drawn before it.
TEST(RendererLoad, ReadingMapsNoRendererAndTheFirstContextLoadsIt) {
    ASSERT_FALSE(RendererMapped()) << "the renderer was mapped at start-up";
    camio_test::GerberLayer layer;
    camio_test::ReadGerber("%FSLAX26Y26*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*X5000000Y0D01*M02*", layer);
    layer.layer->Update();
    EXPECT_EQ(layer.layer->GetAllEntity().size(), 2u);
    // Asking for the current context before any exists loads nothing.
    EXPECT_EQ(OSMesaGetCurrentContext(), nullptr);
    EXPECT_FALSE(RendererMapped());

    auto bitmap = platform::Bitmap::Create(4, 2);
    std::shared_ptr<platform::GLContext> context = platform::CreateBitmapContext(*bitmap, platform::PixelFormatRequest());
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(RendererMapped());
    ASSERT_TRUE(context->MakeCurrent());
    EXPECT_NE(OSMesaGetCurrentContext(), nullptr);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(bitmap->GetPixel(3, 1), 0x0000FFu);
    platform::GLContext::ReleaseCurrent();
}

}  // namespace
