// A drill layer read again under another number format as one undoable
// edit: the new holes replace the old only when the format reads some, undo
// and redo exchange features, symbols and format, and the command owns the
// features that are out of the layer (this program also runs under ASan).
#include <cstring>

#include "auditcore/workspace/ZrDrillReformat.h"
#include "auditcore/workspace/ZrUndoStack.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/camio/ReadLimits.h"
#include "view_fixture.h"

namespace {

const char kDrill[] = "M48\nT1C0.0300\nT2C0.0400\n%\nT1\nX15000Y5000\nT2\nX25000Y5000\nM30\n";

// The work layer holds the file read as inch, leading zeros left out, 2.4.
struct DrillLayer : ViewBoard {
    DrillLayer() {
        char* text = new char[sizeof kDrill];
        std::memcpy(text, kDrill, sizeof kDrill);
        FileFormat* f = FileFormat::Create(FILE_EXCELLON, L"d.drl", text, sizeof kDrill, 2, 4, ZR_UNIT_INCH, true,
                                           ZERO_LEADING, 0, 0);
        f->SetToolUnit(ZR_UNIT_INCH);
        layer->SetFileFormat(f);
        ExcellonParse(f, layer).ImportExcellon();
        layer->Update();
    }
    FileFormat* Millimetres() const {
        FileFormat* f = layer->GetFileFormat()->Clone();
        f->SetUnitType(ZR_UNIT_MM);
        f->SetDigtalFormatX(3, 3);
        f->SetDigtalFormatY(3, 3);
        return f;
    }
    AcGePoint2d Hole(std::size_t i) {
        return static_cast<ZrFlash*>(layer->GetAllEntity().at(i))->GetPosition();
    }
};

}  // namespace

TEST(DrillReformat, SwapsTheHolesInAndOutWithUndoAndRedo) {
    DrillLayer b;
    ASSERT_EQ(b.layer->GetAllEntity().size(), 2u);
    ZrSymbol* oldTool = b.layer->GetSymbol(1);
    int notices = 0;
    ASSERT_TRUE(ReformatDrillLayer(b.ws, b.layer, b.Millimetres(), [&] {
        ++notices;
        EXPECT_NEAR(b.Hole(0).x, 38.1, 1e-9);
    }));
    EXPECT_EQ(notices, 1);
    EXPECT_NEAR(b.Hole(0).x, 15, 1e-9);
    EXPECT_NEAR(b.Hole(1).x, 25, 1e-9);
    EXPECT_EQ(b.layer->GetFileFormat()->GetUnitType(), ZR_UNIT_MM);
    EXPECT_NE(b.layer->GetSymbol(1), oldTool);
    std::vector<ZrEntity*> found;
    b.layer->PointSearchEntity(AcGePoint2d(15, 5), 0.01, found);
    EXPECT_EQ(found.size(), 1u);

    ZrUndoStack* undo = b.ws->GetUndoStack();
    ASSERT_EQ(undo->count(), 1);
    undo->undo();
    EXPECT_NEAR(b.Hole(0).x, 38.1, 1e-9);
    EXPECT_EQ(b.layer->GetSymbol(1), oldTool);
    EXPECT_EQ(b.layer->GetFileFormat()->GetUnitType(), ZR_UNIT_INCH);
    found.clear();
    b.layer->PointSearchEntity(AcGePoint2d(38.1, 12.7), 0.01, found);
    EXPECT_EQ(found.size(), 1u);
    undo->redo();
    EXPECT_NEAR(b.Hole(1).x, 25, 1e-9);
    // A later edit drops the undone state; the stack releases what it kept.
    undo->undo();
    ASSERT_TRUE(ReformatDrillLayer(b.ws, b.layer, b.Millimetres(), {}));
    EXPECT_EQ(undo->count(), 1);
}

TEST(DrillReformat, AFormatThatReadsNothingLeavesTheLayer) {
    DrillLayer b;
    const ReadLimits kept = GetReadLimits();
    ReadLimits none = kept;
    none.maxFeatures = 0;
    SetReadLimits(none);
    int notices = 0;
    const bool read = ReformatDrillLayer(b.ws, b.layer, b.Millimetres(), [&] { ++notices; });
    SetReadLimits(kept);
    EXPECT_FALSE(read);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(b.layer->GetAllEntity().size(), 2u);
    EXPECT_NEAR(b.Hole(0).x, 38.1, 1e-9);
    EXPECT_EQ(b.layer->GetFileFormat()->GetUnitType(), ZR_UNIT_INCH);
    EXPECT_EQ(b.ws->GetUndoStack()->count(), 0);
    // Without a layer or workspace the format is still taken over.
    EXPECT_FALSE(ReformatDrillLayer(b.ws, nullptr, b.Millimetres(), {}));
    EXPECT_FALSE(ReformatDrillLayer(nullptr, b.layer, b.Millimetres(), {}));
}
