// The DFM check report on a made-up audit run of the board view: the
// warning table, the all-items part, its modes and page breaks, read back
// with pdftotext; the item grid and the failures.

#include <QCheckBox>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrContext.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "deskshell/orders/tests/pdf_test_support.h"
#include "deskshell/testsupport/HeadlessAudit.h"

using pdf_test::fs::path;

namespace {

// An audit item with the texts and result of a finished run.
class RunItem : public ZrAuditItem {
public:
    RunItem(ZrAuditContext* context, const QString& name, int kind = 0) : ZrAuditItem(context), m_name(name), m_kind(kind) {}
    void Run() override {}
    QString GetName() override { return m_name; }
    int GetResultViewKind() override { return m_kind; }
    QStringList GetMessages() override { return advice; }
    QStringList GetPictures() override { return pictures; }
    QStringList advice;
    QStringList pictures;

private:
    QString m_name;
    int m_kind;
};

// The display text of report category i.
QString Category(int i) {
    // Tests name their items with this text, which is also what the check boxes show and
    // ChosenCategories() returns.
    return ZrScoringReport::Categories()[static_cast<std::size_t>(i)].second;
}

// The component board in a document window with a made-up run in its board
// view's record, and a report over it.
struct ReportRig {
    // Members are initialised in this order: target needs tmp.path and run needs doc.view, so tmp
    // and doc have to stay above them.
    tools_fixture::TempFolder tmp;
    tools_fixture::ToolDocument doc;
    ZrScoringReport report;
    pdf_test::Messages messages;
    path target = tmp.path / "report.pdf";
    ZrViewAuditState* run = doc.view->AuditState();
    ZrAuditContext* context = new ZrAuditContext;

    ReportRig() {
        run->context = context;
        run->layerCount = 2;
        run->boardWidth = 20;
        run->boardHeight = 12.5;
        report.winMsg = doc.bridge;
        report.askFileName = pdf_test::AnswerWith(target);
    }
    // Adds an item to the run and returns it, so that a test can still give it advice. text and
    // value together form the limit in the report: "<" and 0.1 print as "<0.1 mm".
    RunItem* Item(const QString& name, const QString& text, float value, int kind = 0) {
        auto* item = new RunItem(context, name, kind);
        item->compareText = text;
        item->resultNumber = value;
        run->items.push_back(item);
        return item;
    }
    // Files a record of the kind; warning: in the item's milder band.
    void File(const QString& item, const QString& layer, const QString& kind, bool warning) {
        auto* record = new ResultShowBoundboxSpirit;
        // overLimit set means the milder band; a record without it is an error and earns its kind
        // a row in the warning table.
        record->overLimit = warning;
        // Each record is stored, but a kind is listed once, in the order of first filing: two
        // "Narrow" records give two results and one kind.
        context->results[item][layer][kind].push_back(record);
        if (!context->kinds[item].contains(kind)) context->kinds[item].push_back(kind);
    }
    // Each call writes to the same target, so reports are compared through the returned texts.
    QString Output(int mode) {
        report.OutputReport(mode);
        return pdf_test::Text(target);
    }
};

int Count(const QString& text, const QString& word) {
    return text.count(word);
}

TEST(ScoringReport, ResultValueText) {
    // The value is in mm: 0.254 / 0.0254 gives 10 mil. A value of -1 leaves the text alone,
    // without number or unit, and 0.123456789 shows six significant digits.
    const struct {
        QString text;
        float value;
        bool mil;
        QString expected;
    } cases[] = {
        {QStringLiteral("<"), 0.1f, false, QStringLiteral("<0.1 mm")},
        {QStringLiteral("12 per dm2"), -1.0f, false, QStringLiteral("12 per dm2")},
        {QString(), 0.254f, true, QStringLiteral("10 mil")},
        {QStringLiteral(">"), 0.123456789f, false, QStringLiteral(">0.123457 mm")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZrScoringReport::FormatResultValue(qMakePair(c.text, c.value), c.mil), c.expected);
}

TEST(ScoringReport, ItemGridHoldsEveryCategory) {
    ReportRig rig;
    const auto categories = ZrScoringReport::Categories();
    ASSERT_EQ(categories.size(), 22u);
    ASSERT_EQ(rig.report.CheckBoxes().size(), 22u);
    for (std::size_t i = 0; i < categories.size(); ++i) {
        EXPECT_EQ(rig.report.CheckBoxes()[i]->text(), categories[i].second);
        EXPECT_TRUE(rig.report.CheckBoxes()[i]->isChecked());
    }
    EXPECT_EQ(rig.report.ChosenCategories().size(), 22);
    rig.report.CheckBoxes()[3]->click();
    EXPECT_FALSE(rig.report.ChosenCategories().contains(categories[3].second));
    rig.report.CheckBoxes()[3]->click();
    // Clearing a box and ticking it again moves its category to the end: the list follows the
    // order of choosing, not the table.
    EXPECT_EQ(rig.report.ChosenCategories().last(), categories[3].second);
    rig.report.show();
    // Lets the window handle its pending layout and paint events before it is grabbed; the picture
    // is saved for viewing and not compared.
    QApplication::processEvents();
    rig.report.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/ZrScoringReport.png"));
}

TEST(ScoringReport, WarningTableAndAllItems) {
    ReportRig rig;
    const QString width = Category(2), space = Category(3), density = Category(17);
    // width gets three records: "Narrow" in both bands and "Thinning" in the milder band only. One
    // error is enough for a row in the warning table, so "Narrow" is listed there and "Thinning"
    // is not.
    RunItem* a = rig.Item(width, QStringLiteral("<"), 0.1f);
    a->advice = QStringList{QStringLiteral("Widen the narrow tracks"), QStringLiteral("Second advice")};
    rig.File(width, QStringLiteral("Top Layer"), QStringLiteral("Narrow"), false);
    rig.File(width, QStringLiteral("Top Layer"), QStringLiteral("Narrow"), true);
    rig.File(width, QStringLiteral("Top Layer"), QStringLiteral("Thinning"), true);
    // The same kind under a second item, in both bands: listed once, with
    // the first item.
    rig.Item(space, QStringLiteral("<"), 0.2f);
    rig.File(space, QStringLiteral("Bot Layer"), QStringLiteral("Narrow"), false);
    rig.File(space, QStringLiteral("Bot Layer"), QStringLiteral("Crowded"), false);
    // The density item has no records; its one kind is its own name, and the value of -1 makes the
    // report print the text alone.
    rig.Item(density, QStringLiteral("12 per dm2"), -1.0f, 1);
    rig.context->kinds[density] = QStringList{density};

    const QString all = rig.Output(1);
    pdf_test::Keep(rig.target, "check-report.pdf");
    const int allItems = all.indexOf(QStringLiteral("All items"));
    // A missing header would give -1, and left(-1) returns the whole text, so the checks below
    // would look at the wrong part.
    ASSERT_GT(allItems, 0) << all.toStdString();
    const QString warnings = all.left(allItems);
    // In this part "Narrow" counts 3: two records under width and one under space, with the milder
    // one included.
    const QString items = all.mid(allItems);
    EXPECT_TRUE(warnings.contains(QStringLiteral("file name: ")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("lanner num: 2")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("pcb size: 20.00*12.50 mm")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Check Report")));
    EXPECT_EQ(Count(warnings, QStringLiteral("Narrow")), 1);
    EXPECT_TRUE(warnings.contains(QStringLiteral("Widen the narrow tracks")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Crowded")));
    EXPECT_FALSE(warnings.contains(QStringLiteral("Thinning")));
    EXPECT_EQ(Count(warnings, QStringLiteral("<0.1 mm")), 1);
    EXPECT_EQ(Count(warnings, QStringLiteral("<0.2 mm")), 1);  // Crowded only
    // All items: counts over both items, the warning-only kind as normal,
    // the single value by its text.
    EXPECT_TRUE(items.contains(QStringLiteral("3pis <0.2 mm"))) << items.toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("normal <0.1 mm")));
    EXPECT_TRUE(items.contains(QStringLiteral("12 per dm2")));
    EXPECT_FALSE(items.contains(QStringLiteral("12 per dm2 mm")));

    // Modes 2 and 3 write the same document, without the all-items part.
    const QString red = rig.Output(2);
    EXPECT_EQ(rig.Output(3), red);
    EXPECT_FALSE(red.contains(QStringLiteral("All items")));
    // simplified() folds all whitespace, so other line and page breaks do not count as a
    // difference.
    EXPECT_EQ(red.simplified(), warnings.simplified());

    // No category chosen: the all-items part is its header alone.
    for (QCheckBox* box : rig.report.CheckBoxes()) box->click();
    EXPECT_TRUE(rig.report.ChosenCategories().isEmpty());
    const QString bare = rig.Output(1);
    const QString tail = bare.mid(bare.indexOf(QStringLiteral("All items")));
    EXPECT_FALSE(tail.contains(QStringLiteral("pis")));
    EXPECT_FALSE(tail.contains(width));
    EXPECT_TRUE(tail.contains(QStringLiteral("Result")));
}

TEST(ScoringReport, WarningRowsBreakToANewPage) {
    ReportRig rig;
    const QString width = Category(2);
    rig.Item(width, QStringLiteral("<"), 0.1f);
    // Two padded digits keep the names from containing each other: with plain numbers, Count()
    // would also find "Kind1" inside "Kind10" and "Kind11".
    for (int i = 0; i < 12; ++i) rig.File(width, QStringLiteral("Top Layer"), QStringLiteral("Kind%1").arg(i, 2, 10, QLatin1Char('0')), false);
    rig.report.OutputReport(2);
    pdf_test::Keep(rig.target, "check-report-pages.pdf");
    const auto pages = pdf_test::Pages(rig.target);
    ASSERT_GE(pages.size(), 2u);
    // The rows that did not fit start at the top of page 2.
    double firstY = 1e9;
    QString first;
    // yMin grows down the page, so the smallest one belongs to the topmost row; the start value of
    // 1e9 lies below the end of any real page.
    for (const pdf_test::WordBox& w : pdf_test::Words(rig.target, 2))
        if (w.word.startsWith(QStringLiteral("Kind")) && w.yMin < firstY) {
            firstY = w.yMin;
            first = w.word;
        }
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(firstY, 90.0);  // a row of 450 units starting 50 below the top
    // The row at the top of page 2 must not also stand on page 1, which would mean it was split or
    // drawn twice.
    EXPECT_FALSE(pdf_test::PageText(rig.target, 1).contains(first));
    // Every row appears once over the pages.
    const QString all = pdf_test::Text(rig.target);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Count(all, QStringLiteral("Kind%1").arg(i, 2, 10, QLatin1Char('0'))), 1);
}

TEST(ScoringReport, PicturesKeepTheUserView) {
    ReportRig rig;
    ZrContext* context = rig.doc.ws()->GetActiveContext();
    ASSERT_NE(context, nullptr);
    const BoundBox view(-5, 3, 1, 7);
    context->SetViewMatrix(view);
    // Reads the view back instead of using the box passed in, so the comparison holds even if
    // setting it adjusts the box.
    const BoundBox before = context->GetViewMatrix();
    rig.report.OutputReport(2);
    EXPECT_TRUE(context->GetViewMatrix().isEqual(before, 1e-9));
    // show starts as true, so the false expected below has to come from the call and not from this
    // line.
    bool show = true, top = false, zoomable = false;
    double scale = 0;
    rig.doc.ws()->GetShowImageParam(show, top, zoomable, scale);
    EXPECT_FALSE(show);
    EXPECT_EQ(pdf_test::Pages(rig.target).size(), 1u);
}

TEST(ScoringReport, NoJobKeepsTheLayout) {
    pdf_test::NoJobReport empty;
    empty.report.OutputReport(1);
    const QString text = pdf_test::Text(empty.target);
    EXPECT_TRUE(text.contains(QStringLiteral("warring item")));
    EXPECT_TRUE(text.contains(QStringLiteral("All items")));
}

TEST(ScoringReport, FailuresWriteNothing) {
    ReportRig rig;
    // A cancelled question for the file name ends both outputs quietly: no file and no message.
    rig.report.askFileName = pdf_test::Cancelled();
    rig.report.OutputReport(1);
    rig.report.ExportAssemblyDrawing();
    EXPECT_FALSE(pdf_test::fs::exists(rig.target));
    EXPECT_TRUE(rig.messages.texts.isEmpty());
    // The test does not create the folder "missing", so the file cannot be opened for writing.
    // Each of the two outputs then reports once and names the path, hence two messages.
    const path bad = rig.tmp.path / "missing" / "report.pdf";
    rig.report.askFileName = pdf_test::AnswerWith(bad);
    rig.report.OutputReport(1);
    rig.report.ExportAssemblyDrawing();
    EXPECT_FALSE(pdf_test::fs::exists(bad));
    ASSERT_EQ(rig.messages.texts.size(), 2);
    for (const QString& m : rig.messages.texts) EXPECT_TRUE(m.contains(QString::fromStdString(bad.string())));
}

}  // namespace

namespace {

// The report on a real DFM run: the audit items of the default rules run on
// the component board, their records read independently of the report.
TEST(ScoringReport, RealItemsRun) {
    ReportRig rig;
    const QString rules = QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/resources/data/sys_reset.json");
    // Gathered straight from the records: a kind counts as soon as one of its records is more than
    // a warning. The warning table has to name each of these.
    QStringList errorKinds;
    QString text;
    RunHeadlessAuditOnJob(rig.doc.ws()->GetCurJob(), QString::fromStdString(tools_fixture::DataDir().string()), rules,
                          {}, [&](const std::vector<ZrAuditItem*>& items) {
                              // A failed ASSERT only leaves this lambda; text then stays empty and
                              // the check after the run stops the test.
                              ASSERT_FALSE(items.empty());
                              ZrAuditContext* context = items.front()->context;
                              for (auto item = context->results.begin(); item != context->results.end(); ++item)
                                  for (const auto& layer : *item)
                                      for (auto kind = layer.begin(); kind != layer.end(); ++kind)
                                          for (const ResultBase* r : kind.value())
                                              if (!r->overLimit && !errorKinds.contains(kind.key()))
                                                  errorKinds.push_back(kind.key());
                              // The run lends its items and context to the view's record.
                              ZrAuditContext* own = rig.run->context;
                              rig.run->context = context;
                              rig.run->items = items;
                              // The report has to be written inside the callback, while the run's
                              // items and context are lent to the record.
                              text = rig.Output(1);
                              // The record gives up the run's pointers before the callback returns
                              // and gets the rig's own context back.
                              rig.run->items.clear();
                              rig.run->context = own;
                          });
    pdf_test::Keep(rig.target, "check-report-real.pdf");
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(errorKinds.isEmpty());
    const QString warnings = text.left(text.indexOf(QStringLiteral("All items")));
    // Long names can wrap in the PDF text; simplified() on both sides turns the breaks into single
    // spaces.
    for (const QString& kind : errorKinds)
        EXPECT_TRUE(warnings.simplified().contains(kind.simplified())) << kind.toStdString();
}

}  // namespace
