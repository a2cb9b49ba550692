// The desktop driven as a person drives it, from the start of the program
// through the login to a board on screen: each flow in its own process,
// with its own service and folders, and a picture of every step in
// build/desktop-shots/.
#include "tests/desktop/desktop_session.h"
#include "tests/desktop/desktop_checks.h"

#include <QCheckBox>

#include <cstdio>

#include "boardkit/model/ZrLayer.h"

#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditLPForm.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditOPForm.h"
#include <QLabel>
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/orders/ZrScoringReport.h"
#include <QComboBox>
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "ui_zrBomFileAnalysis.h"
#include <QTableWidget>
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/tests/result_record_box.h"
#include "deskshell/shell/ZrPreItemWidget.h"
#include "boardkit/model/ZrContext.h"
#include <QListView>

namespace desktop {

DESKTOP_FLOW(DesktopLogin, FirstStartLogOutAndBackInWithRemember) {
    Step(QStringLiteral("first start login dialog"));
    ASSERT_TRUE(LogIn(QStringLiteral("new.user@example.com"), QStringLiteral("a new password"), true)) << At();
    EXPECT_TRUE(ZrNetConnect::GetInstance()->IsFirstLogin()) << At();
    Step(QStringLiteral("main window after login"));
    EXPECT_TRUE(window->isVisible()) << At();

    // The user button of the tab bar, then "Switch user", then "Yes".
    auto* user = window->TabWidget()->findChild<QPushButton*>(QStringLiteral("loginSettingBtn"));
    ASSERT_NE(user, nullptr) << At();
    QString asked;
    AnswerBox(QMessageBox::Yes, &asked);
    WhenShown<QMenu>([this](QMenu* menu) {
        Step(QStringLiteral("user menu"));
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Switch user")) {
                const QPoint at = menu->actionGeometry(action).center();
                QTest::mouseMove(menu, at);
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
            }
    });
    ASSERT_TRUE(user->isVisible()) << At();
    QTest::mouseClick(user, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return ZrNetConnect::GetInstance()->GetLoginState() == 0; }, kWaitMs)) << At();
    EXPECT_EQ(asked, QStringLiteral("exit login?")) << At();
    ASSERT_TRUE(QTest::qWaitFor([] { return Shown<ZrLogin>() != nullptr; }, kWaitMs)) << At();
    Step(QStringLiteral("logged out login dialog"));

    // "Remember" kept the address and the password: a click on "Login" is all.
    ZrLogin* login = Shown<ZrLogin>();
    EXPECT_EQ(login->Form().lineEdit->text(), QStringLiteral("new.user@example.com")) << At();
    EXPECT_FALSE(login->Form().lineEdit_2->text().isEmpty()) << At();
    EXPECT_TRUE(login->Form().checkBox->isChecked()) << At();
    QTest::mouseClick(login->Form().btn_ok, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return ZrNetConnect::GetInstance()->GetLoginState() == 1 && !Shown<ZrLogin>(); },
                                kWaitMs))
        << At();
    EXPECT_FALSE(ZrNetConnect::GetInstance()->IsFirstLogin()) << At();
    Step(QStringLiteral("logged in again"));
}

DESKTOP_FLOW(DesktopBoard, TheSampleOpenedFromTheFileMenuIsDrawn) {
    ASSERT_TRUE(LogIn(QStringLiteral("board@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    Step(QStringLiteral("sample drawn"));
    ZrJob* job = Job();
    ASSERT_NE(job, nullptr) << At();
    EXPECT_EQ(job->GetLayers().size(), 7u) << At();
    const QImage frame = Frame();
    EXPECT_GT(Colours(frame), 5) << At();
    EXPECT_GT(DrawnPixels(frame), frame.width() * frame.height() / 4 / 20) << At();
    // The layer panel names each layer as the board holds it.
    EXPECT_EQ(RowNames(Audit()->leftPanel), LayerNames(job)) << At();
}

DESKTOP_FLOW(DesktopBadInput, EachBadInputHasOneMessageAndTheDesignStays) {
    ASSERT_TRUE(LogIn(QStringLiteral("bad.input@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    const QStringList layers = LayerNames(Job());
    ASSERT_EQ(layers.size(), 7) << At();

    const QString root = work.path() + QStringLiteral("/bad");
    QDir().mkpath(root + "/no-board");
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(root + "/no-board/readme.txt", "notes, no board\n"));
    QFile sample(Sample() + "/arduino-uno.cmp");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    ASSERT_TRUE(write(root + "/truncated.gbr", sample.read(sample.size() / 3)));
    // A folder is dropped on the window (the open dialog picks files).
    // An empty zip: its end-of-central-directory record alone.
    ASSERT_TRUE(write(root + "/empty.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
    ASSERT_TRUE(write(root + "/picture.gbr", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + QByteArray(64, '\x01')));

    // The truncated Gerber is loaded as far as it goes, after its message,
    // in place of the design (as any file opened in the tab): it comes last.
    const struct {
        const char* name;
        QString file;
        const char* message;
        bool keepsDesign;
    } cases[] = {{"folder without board data", QStringLiteral("no-board"), "No board data was found in the folder", true},
                 {"empty zip", QStringLiteral("empty.zip"), "The archive holds no board data", true},
                 {"PNG named gbr", QStringLiteral("picture.gbr"), "is not a Gerber, Excellon or ODB++ file", true},
                 {"truncated Gerber", QStringLiteral("truncated.gbr"), "ends early", false}};
    for (const auto& c : cases) {
        QStringList texts;
        auto* collect = new QTimer(qApp);
        QObject::connect(collect, &QTimer::timeout, [&texts] {
            if (QMessageBox* box = ShownBox()) {
                texts << box->text().trimmed();
                QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
            }
        });
        collect->start(50);
        if (QFileInfo(root + "/" + c.file).isDir())
            DropOnWindow(root + "/" + c.file);
        else
            OpenThroughDialog(root, {c.file});
        // Its message answered and the view done with the input, then done
        // with what the answer started (the truncated file's load).
        ZrGLWidget* view = View();
        const auto handled = [&texts, view] {
            return !texts.isEmpty() && !ShownBox() && view->winMsg->ready && !view->IsLoading();
        };
        QTest::qWaitFor(handled, kWaitMs);
        Settle();
        QTest::qWaitFor(handled, kWaitMs);
        Step(QString::fromLatin1(c.name));
        delete collect;
        const std::string said = texts.join(" | ").toStdString();
        std::fprintf(stderr, "[ desktop  ] %s: %s\n", c.name, said.c_str());
        ASSERT_EQ(texts.size(), 1) << c.name << ": " << said << " " << At();
        EXPECT_TRUE(texts.first().contains(QString::fromLatin1(c.message))) << c.name << ": " << said << " " << At();
        if (c.keepsDesign) {
            EXPECT_EQ(LayerNames(Job()), layers) << c.name << " " << At();
        } else {
            EXPECT_EQ(LayerNames(Job()), QStringList{c.file}) << c.name << " " << At();
        }
        EXPECT_GT(DrawnPixels(Frame()), 0) << c.name << " " << At();
    }
}

DESKTOP_FLOW(DesktopView, ZoomPanDeleteUndoRedo) {
    ASSERT_TRUE(LogIn(QStringLiteral("view@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    Step(QStringLiteral("opened"));
    const QImage home = Frame();
    ZrAuditWidget* audit = Audit();

    ClickTool(audit->tbZoomIn);
    Step(QStringLiteral("zoomed in"));
    const QImage zoomed = Frame();
    EXPECT_NE(zoomed, home) << At();
    ClickTool(audit->tbLeft);
    Step(QStringLiteral("panned left"));
    EXPECT_NE(Frame(), zoomed) << At();
    ClickTool(audit->tbHome);
    Step(QStringLiteral("home view"));
    EXPECT_EQ(Frame(), home) << At();

    // Edit > Delete with nothing selected asks, then takes every feature of
    // the work layer; the toolbar's undo brings them back, its redo takes them
    // again.
    QString asked;
    AnswerWith({QMessageBox::Ok}, &asked);
    ClickMenu(audit->menuBar(), audit->menuEdit, audit->actDelete);
    Step(QStringLiteral("work layer deleted"));
    EXPECT_EQ(asked, QStringLiteral("Will delete all item !")) << At();
    const QImage deleted = Frame();
    EXPECT_NE(deleted, home) << At();
    ClickTool(audit->tbUndo);
    Step(QStringLiteral("undone"));
    EXPECT_EQ(Frame(), home) << At();
    ClickTool(audit->tbRedo);
    Step(QStringLiteral("redone"));
    EXPECT_EQ(Frame(), deleted) << At();
}

DESKTOP_FLOW(DesktopClose, AnUnsavedEditAsksBeforeTheWindowCloses) {
    ASSERT_TRUE(LogIn(QStringLiteral("close@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    ZrAuditWidget* audit = Audit();
    AnswerWith({QMessageBox::Ok}, nullptr);
    ClickMenu(audit->menuBar(), audit->menuEdit, audit->actDelete);
    Step(QStringLiteral("an edit"));

    auto* close = window->TabWidget()->findChild<QPushButton*>(QStringLiteral("closebtn"));
    ASSERT_NE(close, nullptr) << At();
    QString asked;
    AnswerWith({QMessageBox::Cancel, QMessageBox::No}, &asked);
    QTest::mouseClick(close, Qt::LeftButton);
    Step(QStringLiteral("close cancelled"));
    EXPECT_TRUE(asked.contains(QStringLiteral("has edits that are not saved"))) << asked.toStdString() << " " << At();
    EXPECT_TRUE(window->isVisible()) << At();
    EXPECT_EQ(LayerNames(Job()).size(), 7) << At();
}

// Opens the navigator from the score dialog's tile of the first item that
// lists findings there, picks the finding in the middle of its list and
// checks that the view is centred on it and shows it whole.
void PickAFindingInTheNavigator(Session& s) {
    ZrAuditWidget* audit = s.Audit();
    ZrAuditSol* nav = audit->navigator;
    QStringList listed;
    for (ZrAuditItem* item : s.View()->AuditState()->items)
        if (item->GetResultViewKind() == 0) listed << item->GetName();
    // Closing the navigator brings the score dialog back with new tiles: they
    // are looked up again for each item.
    const auto tileOf = [audit](const QString& name) -> ZrPreItemWidget* {
        for (ZrPreItemWidget* tile : audit->preview->findChildren<ZrPreItemWidget*>())
            if (tile->isVisible() && tile->label_name->text() == name) return tile;
        return nullptr;
    };
    for (const QString& name : listed) {
        ZrPreItemWidget* tile = tileOf(name);
        if (!tile) continue;
        QTest::mouseClick(tile->label_icon, Qt::LeftButton);
        // The navigator opens as the click is taken, listing the item's
        // findings (nothing opens for some items, the board's dimensions
        // among them): once the events are handled, what it shows stays.
        s.Settle();
        if (nav->isVisible() && nav->ResultList()->model()->rowCount() > 0) break;
        nav->close();
        QTest::qWaitFor([audit] { return audit->preview->isVisible(); }, kWaitMs);
    }
    ASSERT_TRUE(nav->isVisible()) << "no item lists findings in the navigator " << s.At();
    s.Step(QStringLiteral("navigator of ") + nav->windowTitle());
    QListView* list = nav->ResultList();
    const int pick = list->model()->rowCount() / 2;
    const QModelIndex index = list->model()->index(pick, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
    s.Step(QStringLiteral("finding picked"));
    ASSERT_LT(pick, static_cast<int>(nav->ListedResults().size())) << s.At();
    const BoundBox finding = navfix::RecordBox(nav->ListedResults()[pick]);
    ASSERT_TRUE(finding.IsValid()) << s.At();
    const BoundBox view = s.View()->winMsg->workspace->GetActiveContext()->GetViewMatrix();
    EXPECT_NEAR(view.Center().x, finding.Center().x, view.Width() / 100) << s.At();
    EXPECT_NEAR(view.Center().y, finding.Center().y, view.Height() / 100) << s.At();
    EXPECT_TRUE(view.Contain(finding)) << s.At();
    EXPECT_GT(DrawnPixels(s.Frame()), 0) << s.At();
    QTest::mouseClick(nav->findChild<QPushButton*>(QStringLiteral("btn_ok")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([nav] { return !nav->isVisible(); }, kWaitMs)) << s.At();
}

DESKTOP_FLOW(DesktopDfm, TheRunItsScoreAndTheReports) {
    ASSERT_TRUE(LogIn(QStringLiteral("dfm@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    ZrAuditWidget* audit = Audit();
    QTest::mouseClick(audit->leftPanel->ui->btn_dfm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([audit] { return audit->RunInProgress(); }, kWaitMs)) << At();
    Step(QStringLiteral("run started"));
    ASSERT_TRUE(QTest::qWaitFor([audit] { return !audit->RunInProgress() && audit->RunView() == nullptr; }, 200000))
        << At();
    Step(QStringLiteral("score dialog"));
    EXPECT_TRUE(audit->preview->isVisible()) << At();
    const int score = audit->preview->Score();
    EXPECT_GE(score, 0) << At();
    EXPECT_LE(score, 100) << At();
    EXPECT_TRUE(audit->HasFinishedRun(View())) << At();
    // Every item of the result panel has its result text.
    auto* table = audit->rightPanel->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr) << At();
    for (int row = 2; row < table->rowCount(); ++row)
        if (QTableWidgetItem* item = table->item(row, 1))
            // (The netlist comparison needs a netlist, which the sample has not.)
            if (!table->item(row, 0) || !table->item(row, 0)->text().contains(QStringLiteral("IPC")))
                EXPECT_NE(item->text(), QStringLiteral("No analysis")) << row << " " << At();
    PickAFindingInTheNavigator(*this);

    // File > Export DFM Report, then the layer PDF.
    const QString report = work.path() + QStringLiteral("/report.pdf");
    audit->preview->hide();
    ClickMenu(audit->menuBar(), audit->menuFile, audit->actExportReport);
    ASSERT_TRUE(QTest::qWaitFor([audit] { return audit->scoringReport && audit->scoringReport->isVisible(); }, kWaitMs))
        << At();
    Step(QStringLiteral("report window"));
    AnswerFileDialog(work.path(), {QStringLiteral("report.pdf")});
    QTest::mouseClick(audit->scoringReport->outputButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([report] { return QFileInfo(report).size() > 0; }, 60000)) << At();
    ASSERT_TRUE(QTest::qWaitFor([report] { return PdfWritten(report); }, 60000)) << At();
    Step(QStringLiteral("report written"));
    const QString text = RunTool(QStringLiteral("pdftotext"), {report, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("arduino-uno"))) << text.left(2000).toStdString() << At();
    // The report holds no score; it lists the warned items with the results
    // the panel shows (the electrical signal check's among them).
    QString electrical;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0) && table->item(row, 0)->text().startsWith(QStringLiteral("Electrical")) &&
            table->item(row, 1))
            electrical = table->item(row, 1)->text();
    EXPECT_FALSE(electrical.isEmpty()) << At();
    EXPECT_TRUE(text.contains(QStringLiteral("Electrical"))) << At();
    EXPECT_TRUE(text.contains(electrical)) << electrical.toStdString() << " " << At();
    EXPECT_NE(RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                                     report, work.path() + QStringLiteral("/page")}),
              QStringLiteral("<failed>"))
        << At();
    EXPECT_FALSE(QDir(work.path()).entryList({QStringLiteral("page*.png")}).isEmpty()) << At();
}

// A small BOM as an EDA tool exports it, loaded from the BOM window's start
// page through its file dialog, every column recognised.
DESKTOP_FLOW(DesktopBom, ABomLoadedInTheBomWindowOfTheSample) {
    ASSERT_TRUE(LogIn(QStringLiteral("bom@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    {
        QFile bom(work.path() + QStringLiteral("/uno-bom.csv"));
        ASSERT_TRUE(bom.open(QIODevice::WriteOnly));
        bom.write("Designator,Value,Footprint,Quantity,Manufacturer,Manufacturer Part Number\r\n"
                  "\"C1,C2\",100nF,0603,2,Murata,GRM188R71H104KA93D\r\n"
                  "\"R1,R2,R3\",10k,0603,3,Yageo,RC0603FR-0710KL\r\n"
                  "U1,ATMEGA328P-AU,TQFP-32,1,Microchip,ATMEGA328P-AU\r\n");
    }
    ZrAuditWidget* audit = Audit();
    ClickMenu(audit->menuBar(), audit->menuTool, audit->actBomAnalysis);
    ASSERT_TRUE(QTest::qWaitFor([audit] { return audit->bomAnalysis && audit->bomAnalysis->isVisible(); }, kWaitMs))
        << At();
    zrBomFileAnalysis* window = audit->bomAnalysis;
    Step(QStringLiteral("BOM window"));
    AnswerFileDialog(work.path(), {QStringLiteral("uno-bom.csv")});
    QTest::mouseClick(window->ui()->pushButtonLoadFile, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->currentColumnTitles().size() >= 6; }, kWaitMs)) << At();
    Step(QStringLiteral("BOM loaded"));
    const QStringList titles = window->currentColumnTitles();
    EXPECT_EQ(titles.count(zrBomFileAnalysis::standardColumnName(5, 1)), 1) << titles.join('|').toStdString() << At();
    EXPECT_GE(window->ui()->tableWidgetExcelDisplay->rowCount(), 3) << At();
}

// The order panel's price, "Order" and the order's job in a new tab. The
// flow runs once the service answers the valuation with a price; a service
// without prices (its valuation answers "not available") skips it.
DESKTOP_FLOW(DesktopOrder, APriceAnOrderAndItsJobInANewTab) {
    ASSERT_TRUE(LogIn(QStringLiteral("order@example.com"), QStringLiteral("password"), false)) << At();
    ASSERT_TRUE(OpenAndWait(Sample(), SampleNames())) << At();
    ZrAuditWidget* audit = Audit();
    QLabel* price = audit->rightPanel->ui->original_price_label_5;
    const bool priced =
        QTest::qWaitFor([price] { return price->text() != QStringLiteral("--") && !price->text().isEmpty(); }, kWaitMs);
    Step(QStringLiteral("valuation"));
    ASSERT_TRUE(priced) << "the local service answered no price for the sample " << At();
    bool number = false;
    EXPECT_GT(price->text().toDouble(&number), 0) << At();
    EXPECT_TRUE(number) << price->text().toStdString() << " " << At();
    const int tabs = audit->tabWidget->count();
    auto* boxes = new QTimer(qApp);
    QStringList said;
    QObject::connect(boxes, &QTimer::timeout, [&said] {
        if (QMessageBox* box = ShownBox()) {
            said << box->text().trimmed();
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        }
    });
    boxes->start(50);
    QTest::mouseClick(audit->rightPanel->ui->btn_order, Qt::LeftButton);
    const bool opened = QTest::qWaitFor([audit, tabs] { return audit->tabWidget->count() > tabs; }, 60000);
    delete boxes;
    Step(QStringLiteral("order placed"));
    ASSERT_TRUE(opened) << said.join(" | ").toStdString() << " " << At();
    ZrGLWidget* view = View();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view && view->winMsg->ready && !view->IsLoading(); }, 60000)) << At();
    Step(QStringLiteral("order's job"));
    EXPECT_FALSE(LayerNames(Job()).isEmpty()) << At();
}

}  // namespace desktop
