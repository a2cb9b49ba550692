/*
 * Compares production holes and slots with the customer's drill layer and checks which differences
 * in size are reported. CompensateCheck is called directly with the two drill layers and the
 * outline, so each test extracts the nets of all three itself after finishing the board. Findings
 * are read from compensateErrors, which is keyed by the message text.
 */
#include <gtest/gtest.h>

#include "auditcore/drillmask/GcDrillAnalyze.h"
#include "boardkit/model/ZrStep.h"
#include "gcdrill_fixture.h"

namespace {

struct CompRow {
    const char* name;
    int attr;
    double production, customer;
    AcGePoint2d at;
    const char* text;  // empty: no finding
};

void RunCompensation(const CompRow& r) {
    SCOPED_TRACE(r.name);
    GcBoard b;
    ZrLayerref* customer = b.board.AddDrill(L"drl+1");
    b.board.AddHole(b.drl, r.at, r.production, r.attr);
    b.board.AddHole(customer, r.at, r.customer, r.attr);
    b.board.Finish();
    GcDrillAnalyze a;
    a.step = b.board.step();
    a.drillLayer = b.drl;
    b.drl->NetExtract(2.54e-4);
    customer->NetExtract(2.54e-4);
    b.gko->NetExtract(2.54e-4);
    a.CompensateCheck(b.drl, customer, b.gko);
    // An empty text stands for no finding, so the row ends before the text is compared.
    if (!*r.text) {
        EXPECT_TRUE(a.compensateErrors.empty());
        return;
    }
    ASSERT_EQ(a.compensateErrors.size(), 1u);
    EXPECT_EQ(a.compensateErrors.begin()->first, Gbk(r.text));
}

TEST(Compensation, HolesAgainstTheCustomerDrill) {
    const AcGePoint2d mid(50, 50);
    // Plated holes are expected to grow by 0.15 and non-plated ones by 0.05. The non-plated bound
    // is inclusive: 0.085 passes, 0.10 is reported. The outline row repeats the sizes of the
    // failing 0.950 row, and only its position, with the hole's edge at x = 0.3, keeps it quiet.
    const CompRow rows[] = {
        {"plated 1.000 over 0.850", 0, 1.0, 0.85, mid, ""},
        {"plated 1.000 over 0.950", 0, 1.0, 0.95, mid, "插件孔原稿0.950，应补偿0.15，实际补偿0.05"},
        {"non-plated 3.050 over 3.000", 1, 3.05, 3.0, mid, ""},
        {"non-plated 3.085 over 3.000 on the bound", 1, 3.085, 3.0, mid, ""},
        {"non-plated 3.100 over 3.000", 1, 3.1, 3.0, mid, "非金属孔原稿3.000，应补偿0.05，实际补偿0.10"},
        {"via never judged", 2, 1.0, 0.5, mid, ""},
        {"hole below minHole + 0.05", 0, 0.24, 0.1, mid, ""},
        {"hole near the outline", 0, 1.0, 0.95, AcGePoint2d(0.8, 50), ""},
    };
    for (const CompRow& r : rows) RunCompensation(r);
}

TEST(Compensation, SlotCentresMustAgree) {
    for (double shift : {0.05, 0.3}) {
        SCOPED_TRACE(shift);
        GcBoard b;
        ZrLayerref* customer = b.board.AddDrill(L"drl+1");
        // Slots in a net of several shapes are compared without the outline test.
        b.board.AddSlot(b.drl, AcGePoint2d(40, 40), AcGePoint2d(44, 40), 1.2, 1);
        // This hole sits on the slot's end and touches it, which makes the net one of several
        // shapes.
        b.board.AddHole(b.drl, AcGePoint2d(40, 40), 1.2, 1);
        b.board.AddSlot(customer, AcGePoint2d(40 + shift, 40), AcGePoint2d(44 + shift, 40), 1.0, 1);
        b.board.Finish();
        GcDrillAnalyze a;
        a.step = b.board.step();
        a.drillLayer = b.drl;
        for (ZrLayerref* l : {b.drl, customer, b.gko}) l->NetExtract(2.54e-4);
        a.CompensateCheck(b.drl, customer, b.gko);
        // 0.2 of compensation against 0.05 expected: a finding when matched.
        EXPECT_EQ(a.compensateErrors.size(), shift < 0.1 ? 1u : 0u);
    }
}

}  // namespace
