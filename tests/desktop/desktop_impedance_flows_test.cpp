// The impedance calculator of the Tool menu, its rows computed by the local
// service: the four outer structures on the two-layer sample, the four
// inner ones on a four-layer board.
#include "tests/desktop/desktop_checks.h"
#include "tests/desktop/desktop_session.h"

#include <QComboBox>
#include <QTableWidget>

#include "deskshell/impedance/zrImpedanceCalcu.h"

namespace desktop {
namespace {

using Calc = zrImpedanceCalcu;

// Tool ▸ "Impecdance Calculation", then one row per mode (single,
// differential, coplanar single and differential) on the test layer, its
// references chosen when given, each computed with "Z0 Calculation".
void ComputeOneRowPerMode(Session& s, const QString& test, const QString& upper, const QString& lower) {
    ZrAuditWidget* audit = s.Audit();
    s.ClickMenu(audit->menuBar(), audit->menuTool, audit->actImpedance);
    ASSERT_TRUE(QTest::qWaitFor([] { return Shown<Calc>() != nullptr; }, kWaitMs)) << s.At();
    Calc* calc = Shown<Calc>();
    s.Step(QStringLiteral("calculator"));
    QTableWidget* table = calc->form().tableWidgetImpedance;
    for (int mode = 0; mode < 4; ++mode) {
        QTest::mouseClick(calc->form().pushButtonAddImpedance, Qt::LeftButton);
        const int row = table->rowCount() - 1;
        ASSERT_GE(row, 0) << s.At();
        const auto box = [table, row](int column) { return qobject_cast<QComboBox*>(table->cellWidget(row, column)); };
        ASSERT_TRUE(box(Calc::kColumnTestLayer) && box(Calc::kColumnMode)) << s.At();
        box(Calc::kColumnTestLayer)->setCurrentText(test);
        box(Calc::kColumnMode)->setCurrentIndex(mode);
        if (!upper.isEmpty()) box(Calc::kColumnUpper)->setCurrentText(upper);
        if (!lower.isEmpty()) box(Calc::kColumnLower)->setCurrentText(lower);
        const bool diff = mode == 1 || mode == 3;
        table->item(row, Calc::kColumnDemand)->setText(diff ? QStringLiteral("100") : QStringLiteral("50"));
        table->item(row, Calc::kColumnWidth)->setText(QStringLiteral("5"));
        if (diff) table->item(row, Calc::kColumnSpacing)->setText(QStringLiteral("6"));
        if (mode >= 2) table->item(row, Calc::kColumnDistance)->setText(QStringLiteral("8"));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(table->item(row, Calc::kColumnDemand)).center());
        BoxAnswers boxes;
        QTest::mouseClick(calc->form().pushButtonZ0Calculation, Qt::LeftButton);
        QTableWidgetItem* result = table->item(row, Calc::kColumnResult);
        QTest::qWaitFor([result, &boxes] { return !result->text().isEmpty() || !boxes.texts.isEmpty(); }, kWaitMs);
        s.Step(QStringLiteral("%1 structure %2 computed").arg(test).arg(mode + 1));
        bool number = false;
        const double z = result->text().toDouble(&number);
        EXPECT_TRUE(number) << "row " << row << " " << boxes.Said().toStdString() << " " << s.At();
        EXPECT_GT(z, 10) << s.At();
        EXPECT_LT(z, 200) << s.At();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.Said().toStdString() << " " << s.At();
    }
}

}  // namespace

DESKTOP_FLOW(DesktopImpedance, OneRowOfEachOuterStructureIsComputedByTheService) {
    ASSERT_TRUE(LogIn(QStringLiteral("impedance@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    ComputeOneRowPerMode(*this, QStringLiteral("L1"), QString(), QString());
}

// A PADS board of four copper layers: on its second layer, between the
// first and the third, the modes are the inner structures (striplines).
DESKTOP_FLOW(DesktopImpedance, OneRowOfEachInnerStructureOnAFourLayerBoard) {
    const QString board = QString::fromUtf8(PELLORA_TESTDATA_DIR) + QStringLiteral("/gerbonara/tests/resources/pads");
    if (!QDir(board).exists()) GTEST_SKIP() << "no test data at " << board.toStdString();
    QStringList files = QDir(board).entryList({QStringLiteral("*.pho"), QStringLiteral("*.drl")}, QDir::Files);
    ASSERT_TRUE(LogIn(QStringLiteral("inner@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(board, files)) << At();
    Step(QStringLiteral("four-layer board"));
    ComputeOneRowPerMode(*this, QStringLiteral("L2"), QStringLiteral("L1"), QStringLiteral("L3"));
}

}  // namespace desktop
