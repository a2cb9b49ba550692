// Features drawn on an affected layer, written with the RS-274X writer and
// read back with the project's Gerber reader: every D code the file uses is
// defined, and the features come back with their apertures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "boardkit/camio/ExportRs274x.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/RS274XParse.h"
#include "edit_fixture.h"
#include "workspace_env.h"

namespace {

// Writes the layer to a fixed file name in the test's home folder, replacing an earlier export,
// and returns the bytes of the file.
std::string Export(ZrLayerref* layer) {
    const std::string path = workspace_env::Home() + "/affected.gbr";
    ExportRs274x writer;
    ExportFormat format;
    format.unit = 1;
    format.integerDigits = 4;
    writer.SetParam(layer, format, path.c_str());
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(writer.ExportFile().ok());
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The caller owns the returned layer and has to release it.
ZrLayerref* ReadBack(const std::string& text) {
    // One byte more than the text, so that the terminating zero is copied too; the size given to
    // the format counts it as well.
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size() + 1);
    FileFormat* f = FileFormat::Create(FILE_RS274X, L"affected.gbr", buffer, static_cast<int>(text.size() + 1), 2, 5,
                                       ZR_UNIT_INCH, true, ZERO_TRAILING, 0.0, 0.0);
    ZrLayerref* layer = ZrLayerref::Create();
    layer->SetFileFormat(f);
    RS274XParse reader(f, layer);
    reader.ImprotRs274x();
    return layer;
}

TEST(EditExport, AffectedLayerFileDefinesEveryApertureItUses) {
    EditBoard b;
    // The affected layer already uses D11 and D12 for other apertures.
    auto* r11 = ZrSymbolCircle::Create();
    // Radius 0.05 gives the 0.1 mm wide pad that is counted as smallPads after reading back.
    r11->SetRadius(0.05);
    r11->SetSymbolIndex(11);
    b.affected->AppendSymbol(r11);
    b.Pad(90, 90, r11, b.affected);

    b.ws->SetAddSegOperation();
    auto* seg = dynamic_cast<ZrAddSegOperation*>(b.ws->getOperation());
    seg->setDefaultSymbol(0.35);  // D11 of the work layer
    // Press, move and space draw one track from (0, 0) to (10, 0), and it must also land on the
    // affected layer, the one exported below.
    seg->OnLButtonDown(AcGePoint2d(0, 0));
    seg->OnMouseMove(AcGePoint2d(10, 0));
    seg->OnSpaceDown();

    b.ws->SetAddPadSegOperation();
    auto* pad = dynamic_cast<ZrAddPadOperation*>(b.ws->getOperation());
    pad->setShapType(SHAPE_RECTANGLE);
    pad->setWidthAndHeigh(1.0, 0.5);
    pad->OnLButtonDown(AcGePoint2d(20, 20));

    const std::string text = Export(b.affected);
    std::set<int> defined, used;
    // A definition such as %ADD11C does not match the second pattern, since no star follows its
    // number, so defined codes are not counted as used.
    const std::regex def("%ADD([0-9]+)"), use("D([0-9]+)\\*");
    for (std::sregex_iterator it(text.begin(), text.end(), def), end; it != end; ++it)
        defined.insert(std::stoi((*it)[1]));
    // Codes below 10 are Gerber operations such as D01 and D03, not apertures.
    for (std::sregex_iterator it(text.begin(), text.end(), use), end; it != end; ++it)
        if (std::stoi((*it)[1]) >= 10) used.insert(std::stoi((*it)[1]));
    // With no codes found the loop below would check nothing and pass.
    ASSERT_FALSE(used.empty());
    for (int d : used) EXPECT_TRUE(defined.count(d)) << "D" << d << " undefined";
    // The small pad, the track and the rectangle need one code each. The set merges equal numbers,
    // so two apertures both written as D11 would give 2.
    EXPECT_EQ(defined.size(), 3u);

    ZrLayerref* back = ReadBack(text);
    ASSERT_EQ(EditBoard::Count(back), 3u);
    int segs = 0, rects = 0, smallPads = 0;
    for (ZrEntity* e : back->GetAllEntity()) {
        const BoundBox box = e->GetBoundBox();
        if (e->GetEntityType() == ENTITY_SEG) {
            ++segs;
            // Twice the radius of 0.35 is 0.7, and the round ends add the same amount to the
            // length: 10 + 0.7 = 10.7.
            EXPECT_NEAR(box.Height(), 0.7, 1e-5);
            EXPECT_NEAR(box.Width(), 10.7, 1e-5);
        } else if (e->GetEntityType() == ENTITY_FLASH && std::fabs(box.Width() - 1.0) < 1e-5) {
            ++rects;
            EXPECT_NEAR(box.Height(), 0.5, 1e-5);
            EXPECT_NEAR(box.Center().x, 20, 1e-5);
        } else if (e->GetEntityType() == ENTITY_FLASH) {
            ++smallPads;
            EXPECT_NEAR(box.Width(), 0.1, 1e-5);
        }
    }
    EXPECT_EQ(segs, 1);
    EXPECT_EQ(rects, 1);
    EXPECT_EQ(smallPads, 1);
    // This layer was created by ReadBack and belongs to no board, so nothing else releases it.
    back->Release();
}

}  // namespace
