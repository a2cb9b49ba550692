// The audit layer panel on a board loaded in a document window: the rows of
// a step in job order, the step selector, the step-wide commands, the row
// menus with the colour, drill format and layer output, the picture page
// and the output of both board pictures.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <set>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/tests/import_new_job.h"
#include "boardkit/model/ZrColor.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditLPForm.h"
#include "deskshell/boardview/ZrDrillFormat.h"
#include "deskshell/boardview/ZrLayerItem.h"
#include "deskshell/boardview/tests/layer_fixture.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "deskshell/tools/ZrApertureList.h"

// Drives the layer panel in process against a board held by a LayerRig and checks what it leaves
// behind: rows, layer reference flags, workspace picture settings, the colour palette and written
// files. Each test makes the rig first and then a Panel, which ties the widget to the rig's
// bridge, job and work step, and calls the panel's slots directly. File and folder questions are
// answered by Panel's callbacks, while modal boxes are answered by helper objects that must exist
// before the call that opens the box. The palette, the picture output's busy flag and the message
// handler are shared by the whole process, so a test that changes the first two puts them back.
Q_DECLARE_METATYPE(ZrLayerref*)

using namespace layerfix;

namespace {

// The board of the layer tests with an outline, so that the board pictures
// have a board shape.
std::vector<std::pair<QString, std::string>> BoardWithOutline() {
    std::vector<std::pair<QString, std::string>> files = FiveLayers();
    // D02 moves to the origin without drawing and four D01 strokes lead back to it, so the outline
    // is a closed rectangle of 200000 by 100000 file units.
    files.push_back({"edge.gko", editfix::Gerber("D10*\nX0Y0D02*\nX200000Y0D01*\nX200000Y100000D01*\n"
                                                 "X0Y100000D01*\nX0Y0D01*\n")});
    return files;
}

// A panel bound to the rig's bridge and showing its job and work step.
struct Panel {
    // Only a reference is held, so the rig must outlive the panel; the tests declare the rig
    // first, which destroys the panel before it.
    LayerRig& rig;
    ZrAuditLP lp;
    QStringList proposed;
    // What both path questions return. An empty text stands for a cancelled dialog.
    QString answer;
    int folderAsked = 0;

    explicit Panel(LayerRig& r) : rig(r) {
        lp.winMsg = rig.bridge();
        // The callbacks capture this object and read `answer` when they are called, so a test can
        // change the reply between two commands on the same panel.
        lp.askSavePath = [this](const QString&, const QString& p) {
            proposed << p;
            return answer;
        };
        lp.askFolder = [this](const QString&, const QString&) {
            ++folderAsked;
            return answer;
        };
        lp.SetJobStep(Job(), rig.doc.step());
        lp.UpdateJobInfo();
        lp.resize(276, 500);
    }
    // Asked from the workspace at each call and not kept, so it follows the current job.
    ZrJob* Job() const { return rig.ws()->GetCurJob(); }
    QStringList Names() const {
        QStringList names;
        for (int i = 0; i < lp.RowCount(); ++i) names << lp.Row(i)->GetName();
        return names;
    }
    QStringList Numbers() const {
        QStringList numbers;
        for (int i = 0; i < lp.RowCount(); ++i) numbers << lp.Row(i)->label_num->text();
        return numbers;
    }
    // Counts the marked rows instead of looking for one, so that a mark left behind on a former
    // last row shows up as 2.
    int LastRows() const {
        int last = 0;
        for (int i = 0; i < lp.RowCount(); ++i) last += lp.Row(i)->IsLast() ? 1 : 0;
        return last;
    }
    // The layers of the job in its order.
    QStringList JobNames() const {
        QStringList names;
        for (ZrLayer* l : Job()->GetLayers()) names << QString::fromWCharArray(l->GetName());
        return names;
    }
    // Adds a step named `name` holding references to the job's layers at the
    // indexes, appended in the order given.
    ZrStep* AddStep(const wchar_t* name, const std::vector<int>& layers) {
        // The new step gets references of its own to layers the job already has, so the same layer
        // can be shown by several steps.
        ZrStep* s = ZrStep::Create();
        s->SetStepName(name);
        const std::vector<ZrLayer*> all = Job()->GetLayers();
        for (int i : layers) {
            ZrLayerref* ref = ZrLayerref::Create();
            ref->SetLayer(all[static_cast<std::size_t>(i)]);
            s->AppendLayerref(ref);
        }
        Job()->AppendStep(s);
        // Refills the step selector; without it a test could not choose the new step there by its
        // name.
        lp.UpdateJobInfo();
        return s;
    }
};

// Tells a drawn picture from a blank one by comparing every second pixel in both directions with
// the corner pixel. An 11 by 11 image is sampled at 0, 2, ... 10, which is 36 pixels. The image
// must have a pixel at (0, 0), so callers check that it loaded first.
bool TwoColours(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// The strict message handler of the board tests, with two notices of the
// platforms let through: what the offscreen platform cannot do for a popup
// menu (raise it, grab the keyboard), and the X server refusing the focus to
// a dialog the test answered before the server mapped it (Xvfb runs no
// window manager).
class PlatformNoticesAllowed {
public:
    // Keeps the handler that was installed before, so every message that is not one of the two
    // notices still gets its strict treatment.
    PlatformNoticesAllowed() { s_previous = qInstallMessageHandler(&Handle); }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.startsWith(QLatin1String("This plugin does not support"))) return;
        // Both words must be present, so a BadMatch error from any other X request is still passed
        // on.
        if (text.contains(QLatin1String("BadMatch")) && text.contains(QLatin1String("SetInputFocus"))) return;
        s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};
// Built during static initialisation, which puts the filter in place before a test runs. Nothing
// uninstalls it, so it stays for the life of the process.
const PlatformNoticesAllowed kPlatformNotices;

// A folder of the test's own under the build tree's temporary folder.
QString TempPath(const QString& name) {
    // Made on the first call, shared by all tests of the process and deleted with its contents at
    // exit. Tests that need a fresh path therefore remove what may be there, or use a name of
    // their own.
    static QTemporaryDir dir;
    return dir.path() + "/" + name;
}

}  // namespace

TEST(AuditLayerPanel, RowsFollowTheJobOrderOfTheStepsLayersAndAShorterStepDropsRowsFromTheTop) {
    LayerRig rig;
    Panel p(rig);
    EXPECT_EQ(p.Names(), p.JobNames());
    EXPECT_EQ(p.Numbers(), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(p.lp.Row(4)->IsLast());
    EXPECT_EQ(p.LastRows(), 1);
    EXPECT_EQ(p.lp.ui->label_job->text(), "Job: " + QString::fromWCharArray(p.Job()->GetJobName()));

    // References appended out of the job's order still show in it.
    const QStringList all = p.JobNames();
    // Appended as 4, 1, 3 but expected as 1, 3, 4: the rows take their order from the job and not
    // from the step's list.
    p.AddStep(L"panel", {4, 1, 3});
    // QPointer becomes null when its widget is deleted, which lets the test see which rows were
    // dropped and which were used again.
    QPointer<ZrLayerItem> first = p.lp.Row(0);
    QPointer<ZrLayerItem> third = p.lp.Row(2);
    p.lp.ui->comboBox_step->setCurrentText("panel");
    EXPECT_EQ(QString::fromWCharArray(p.Job()->GetWorkStep()->GetStepName()), "panel");
    EXPECT_EQ(p.lp.GetStep(), p.Job()->GetWorkStep());
    EXPECT_EQ(p.Names(), (QStringList{all[1], all[3], all[4]}));
    EXPECT_EQ(p.Numbers(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(p.lp.Row(2)->IsLast());
    EXPECT_EQ(p.LastRows(), 1);
    // The rows at the top went; the later ones stay and are bound anew.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred deletes had to be delivered first: a widget released with deleteLater lives
    // until then, and the pointer would still be set.
    EXPECT_TRUE(first.isNull());
    // Going from five rows to three removes old rows 0 and 1, so the widget that was row 2 is now
    // row 0.
    EXPECT_EQ(third.data(), p.lp.Row(0));

    // Refilling the selector does not switch the step.
    p.lp.UpdateJobInfo();
    EXPECT_EQ(p.lp.ui->comboBox_step->currentText(), "panel");
    EXPECT_EQ(p.lp.ui->comboBox_step->count(), 2);
    EXPECT_EQ(p.Names().size(), 3);
}

TEST(AuditLayerPanel, AStepNameTheJobDoesNotHaveChangesNothing) {
    LayerRig rig;
    Panel p(rig);
    ZrStep* before = p.Job()->GetWorkStep();
    const QStringList names = p.Names();
    // Called directly, because the selector lists only steps the job has and could not send this
    // name.
    p.lp.OnStepTextChanged("no such step");
    EXPECT_EQ(p.Job()->GetWorkStep(), before);
    EXPECT_EQ(p.lp.GetStep(), before);
    EXPECT_EQ(p.Names(), names);
}

TEST(AuditLayerPanel, StepWideCommandsSetTheFlagsOfEveryLayerAndAffectedBoardLeavesTheOthers) {
    LayerRig rig;
    Panel p(rig);
    const std::vector<ZrLayerref*> refs = rig.doc.step()->GetAllLayerref();
    ASSERT_EQ(refs.size(), 5u);
    // A known start for the shown flags: the marking commands below must leave them on, and the
    // first one that may turn them off is OnCloseAll.
    rig.doc.step()->SetAllLayerOn();
    // Two misc layers, one marked and one not; three board layers unmarked.
    for (ZrLayerref* r : refs) {
        r->GetLayer()->SetLayerAttr(LAYER_ATTR_BOARD);
        r->SetAffect(false);
    }
    refs[0]->GetLayer()->SetLayerAttr(LAYER_ATTR_MISC);
    refs[0]->SetAffect(true);
    refs[1]->GetLayer()->SetLayerAttr(LAYER_ATTR_MISC);
    const std::size_t redraws = rig.Redraws();
    p.lp.onAffectedBoard();
    EXPECT_GT(rig.Redraws(), redraws);
    // Layer 0 is misc and already marked, layer 1 is misc and unmarked, and both keep their state;
    // layers 2 to 4 are board layers and become marked. A command that cleared everything first
    // would fail on layer 0.
    const std::vector<bool> board = {true, false, true, true, true};
    for (std::size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(refs[i]->IsAffectLayer(), board[i]) << i;

    // The order of the rows matters, as each command starts from the flags the one before it left.
    // OnCloseAll follows onAffectedAll, so the marks must still be true while the shown flags go
    // false.
    const struct {
        void (ZrAuditLP::*command)();
        bool affect;
        bool shown;
    } cases[] = {
        {&ZrAuditLP::onAffectedNone, false, true},
        {&ZrAuditLP::onAffectedAll, true, true},
        {&ZrAuditLP::OnCloseAll, true, false},
        {&ZrAuditLP::OnOpenAll, true, true},
    };
    for (const auto& c : cases) {
        (p.lp.*c.command)();
        for (ZrLayerref* r : refs) {
            EXPECT_EQ(r->IsAffectLayer(), c.affect);
            EXPECT_EQ(r->IsShow(), c.shown);
        }
    }

    // Without a step (the job closed) the commands do nothing.
    p.lp.ClearItem();
    p.lp.onAffectedNone();
    // The references belong to the rig's step and not to the rows, so they can still be read after
    // the panel was cleared, and they keep the marks from the last command of the table.
    for (ZrLayerref* r : refs) EXPECT_TRUE(r->IsAffectLayer());
    EXPECT_EQ(p.lp.RowCount(), 0);
    EXPECT_EQ(p.lp.ui->label_job->text(), "Job:");
    EXPECT_EQ(p.lp.ui->comboBox_step->count(), 0);
}

TEST(AuditLayerPanel, ARowsRightClickOpensItsMenuWithTheLayersTraceAndPadFlags) {
    LayerRig rig;
    Panel p(rig);
    p.lp.show();
    ZrLayerref* top = rig.Layer("top.gtl");
    // Traces stay on and flashes go off, so the two menu entries must differ and a mix-up between
    // them is noticed.
    top->SetShowFlashes(false);
    QStringList entries;
    for (QAction* a : p.lp.layerMenu->actions()) entries << (a->menu() ? a->menu()->title() : a->text());
    EXPECT_EQ(entries, (QStringList{"Open All", "Close All", "Appearance", "Show Traces", "Show Flashes",
                                    "ApertureList", "DrlFormat", "outputLayer"}));
    QStringList affected;
    for (QAction* a : p.lp.affectedMenu->actions()) affected << a->text();
    // The space at the end of the last entry is part of its text, and the comparison is exact.
    EXPECT_EQ(affected, (QStringList{"Affected None", "Affected All", "Affected Board "}));

    // The second argument chooses the menu: false opens the layer menu, true the affected menu.
    p.lp.OnLayerRightClick(top, false);
    EXPECT_EQ(p.lp.currentLayerref, top);
    EXPECT_TRUE(p.lp.layerMenu->isVisible());
    EXPECT_FALSE(p.lp.affectedMenu->isVisible());
    EXPECT_TRUE(p.lp.showTracesAction->isChecked());
    EXPECT_FALSE(p.lp.showFlashesAction->isChecked());
    // Checking the entries changed nothing; triggering one does.
    EXPECT_TRUE(top->GetShowTraces());
    // Triggering a checkable action flips it first. The entry was checked, so the layer's traces
    // go from on to off.
    p.lp.showTracesAction->trigger();
    EXPECT_FALSE(top->GetShowTraces());
    p.lp.layerMenu->hide();

    ZrLayerref* bottom = rig.Layer("bot.gbl");
    p.lp.OnLayerRightClick(bottom, true);
    EXPECT_EQ(p.lp.currentLayerref, bottom);
    EXPECT_TRUE(p.lp.affectedMenu->isVisible());
    // The entry was left unchecked by the top layer. It is checked again here because a right
    // click takes over the flags of the layer clicked, also when it opens the other menu.
    EXPECT_TRUE(p.lp.showTracesAction->isChecked());
    p.lp.affectedMenu->hide();

    // The aperture list is asked for through one signal.
    qRegisterMetaType<ZrLayerref*>();
    // The pointer type is registered before the spy is made, since QSignalSpy looks up the
    // signal's argument types when it is constructed.
    QSignalSpy apertures(&p.lp, &ZrAuditLP::ApertureListRequested);
    p.lp.OnApertureList();
    ASSERT_EQ(apertures.count(), 1);
    EXPECT_EQ(apertures.at(0).at(0).value<ZrLayerref*>(), bottom);
    // The panel shows the list of that layer, and closes it with its other
    // dialogs.
    ZrApertureList* list = p.lp.apertureListDlg;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->Layer(), bottom);
    EXPECT_GT(list->Table()->rowCount(), 0);
    p.lp.OnLayerRightClick(top, false);
    p.lp.layerMenu->hide();
    p.lp.OnApertureList();
    // The second request reuses the open dialog and binds it to the new layer, so no second list
    // appears.
    EXPECT_EQ(p.lp.apertureListDlg, list);
    EXPECT_EQ(list->Layer(), top);
    p.lp.OnCloseAllDlg();
    EXPECT_FALSE(list->isVisible());
}

// The old colour goes back to the palette only when a new one was chosen;
// a colour the palette has is not added again.
TEST(AuditLayerPanel, TheLayerColourIsGivenBackOnlyForAChosenColourAndNeverAddedTwice) {
    LayerRig rig;
    Panel p(rig);
    p.lp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.lp, eventwaits::kHangMs));
    ZrLayerref* top = rig.Layer("top.gtl");
    const struct {
        const char* name;
        bool accept;
        bool known;  // the chosen colour is a palette entry
        int added;
    } cases[] = {
        {"cancelled", false, false, 0},
        {"a palette colour", true, true, 0},
        {"a new colour", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the palette before each case. Otherwise the colour added or the users counted by
        // one case would change which entry the next one gets.
        ZrColor::InitColor();
        const std::uint32_t mine = ZrColor::GetFreeColor();  // entry 0, one user
        top->GetLayer()->SetColor(mine);
        const int entries = ZrColor::GetBaseColorCount();
        const std::uint32_t known = ZrColor::GetColorForId(5);
        // A colour is packed with red in the low byte, then green, then blue. QColor(1, 2, 3) is
        // thus 1 | 2 << 8 | 3 << 16, or 0x030201.
        const QColor chosen = c.known ? QColor(known & 0xFF, (known >> 8) & 0xFF, (known >> 16) & 0xFF)
                                      : QColor(1, 2, 3);
        // Must be in place before OnColorDlg, which does not return until its modal dialog has
        // been answered.
        ModalAnswerer<QColorDialog> answer([&](QColorDialog* d) {
            d->setCurrentColor(chosen);
            c.accept ? d->accept() : d->reject();
        });
        QSignalSpy repaint(rig.bridge(), &ZrWinMsg::UpdateLP);
        p.lp.currentLayerref = top;
        p.lp.OnColorDlg();
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(ZrColor::GetBaseColorCount(), entries + c.added);
        // A cancelled dialog must not ask for a repaint, and an accepted one asks exactly once.
        EXPECT_EQ(repaint.count(), c.accept ? 1 : 0);
        const std::uint32_t expected =
            c.accept ? static_cast<std::uint32_t>(chosen.red() | chosen.green() << 8 | chosen.blue() << 16) : mine;
        EXPECT_EQ(top->GetLayer()->GetColor(), expected);
        // Entry 0 is the least-used one again exactly when it was given back.
        EXPECT_EQ(ZrColor::GetFreeColor() == mine, c.accept);
    }
    // The palette is shared by the process, so the colours and users of the last case are taken
    // out again for the tests that follow.
    ZrColor::InitColor();
}

TEST(AuditLayerPanel, DrillFormatOpensForAnExcellonLayerAndExplainsOtherwise) {
    LayerRig rig;
    Panel p(rig);
    const struct {
        const char* file;
        bool opens;
    } cases[] = {{"top.gtl", false}, {"d.drl", true}};
    // The Gerber layer has to come first. Both cases use one panel, and once the drill layer has
    // created the dialog it stays, hidden, so the null check would no longer hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ModalBoxAnswerer answers;
        p.lp.currentLayerref = rig.Layer(c.file);
        p.lp.OnDrlFormat();
        if (c.opens) {
            EXPECT_TRUE(answers.texts.isEmpty());
            ASSERT_NE(p.lp.drillFormatDlg, nullptr);
            EXPECT_TRUE(p.lp.drillFormatDlg->isVisible());
            EXPECT_EQ(p.lp.drillFormatDlg->GetLayerref(), rig.Layer(c.file));
            p.lp.OnCloseAllDlg();
            EXPECT_FALSE(p.lp.drillFormatDlg->isVisible());
        } else {
            EXPECT_EQ(answers.texts, QStringList{"The selected layer is not a EXCELLON format file and does not "
                                                 "support format adjustment !"});
            EXPECT_EQ(p.lp.drillFormatDlg, nullptr);
        }
    }
}

// A written Gerber layer reads back with the same features over the same
// box; a drill layer is proposed as ".gbr" and written as Excellon.
TEST(AuditLayerPanel, LayerOutputWritesAGerberFileThatReadsBackAndADrillLayerAsExcellon) {
    LayerRig rig;
    Panel p(rig);
    const struct {
        const char* file;
        const char* out;
        const char* starts;
    } cases[] = {{"top.gtl", "out_top.gbr", "%FS"}, {"d.drl", "out_drill.gbr", "M48"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ZrLayerref* layer = rig.Layer(c.file);
        p.lp.currentLayerref = layer;
        p.answer = TempPath(c.out);
        // A file left from an earlier run would let the read-back pass even if nothing had been
        // written now.
        QFile::remove(p.answer);
        p.proposed.clear();
        ModalBoxAnswerer answers;
        p.lp.OutPutLayerGerber();
        EXPECT_TRUE(answers.texts.isEmpty());
        ASSERT_EQ(p.proposed.size(), 1);
        // The proposal is the layer's name with ".gbr" for both cases; the test then writes to its
        // own path, so the file name has no part in choosing the format.
        EXPECT_TRUE(p.proposed[0].endsWith("/" + QString::fromWCharArray(layer->GetLayer()->GetName()) + ".gbr"))
            << p.proposed[0].toStdString();
        QFile written(p.answer);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        EXPECT_TRUE(text.contains(c.starts)) << text.left(80).toStdString();
        // Rules out the wrong format as well: the drill output must hold no "%FS", while the
        // Gerber output must.
        EXPECT_EQ(text.contains("%FS"), std::string(c.starts) == "%FS");

        camio_test::NewJobImport back = camio_test::ImportIntoNewJob({p.answer.toStdWString()}, 1);
        ASSERT_TRUE(back.imported);
        ASSERT_EQ(back.step->GetAllLayerref().size(), 1u);
        ZrLayerref* read = back.step->GetAllLayerref()[0];
        EXPECT_EQ(read->GetAllEntity().size(), layer->GetAllEntity().size());
        const BoundBox a = layer->GetBoundBox();
        const BoundBox b = read->GetBoundBox();
        // Compared with a tolerance, because the coordinates went through decimal text in the file
        // and may come back rounded.
        EXPECT_NEAR(a.minx, b.minx, 1e-4);
        EXPECT_NEAR(a.miny, b.miny, 1e-4);
        EXPECT_NEAR(a.maxx, b.maxx, 1e-4);
        EXPECT_NEAR(a.maxy, b.maxy, 1e-4);
        // The import made a job of its own outside the rig, which the test has to release.
        back.job->Release();
    }
}

TEST(AuditLayerPanel, LayerOutputCancelledWritesNothingAndAFailedWriteIsReported) {
    LayerRig rig;
    Panel p(rig);
    p.lp.currentLayerref = rig.Layer("top.gtl");
    ModalBoxAnswerer answers;
    p.answer.clear();
    p.lp.OutPutLayerGerber();
    // The path was asked for, and the empty reply then ended the command without a message.
    EXPECT_EQ(p.proposed.size(), 1);
    EXPECT_TRUE(answers.texts.isEmpty());
    // Two missing folder levels: the writer makes one at most.
    p.answer = TempPath("missing/deeper/top.gbr");
    p.lp.OutPutLayerGerber();
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith("The layer could not be written")) << answers.texts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(p.answer));
}

TEST(AuditLayerPanel, ThePicturePageFollowsTheBridgeAndTopOrBottomOnlyWhileThePictureShows) {
    LayerRig rig;
    Panel p(rig);
    ZrWorkspace* ws = rig.ws();
    bool show = false, top = false, zoomable = false;
    double scale = 0;

    rig.bridge()->showImage = false;
    // Picture off, top side, not zoomable, scale 1. The calls below are checked against these
    // values, which differ from what showing the picture sets.
    ws->SetShowImage(false, true, false, 1.0);
    // With the bridge's flag off the argument has no effect: false would mean the bottom side, yet
    // the top button stays checked and the workspace keeps its values.
    p.lp.onSelectTopOrBot(false);
    EXPECT_TRUE(p.lp.ui->btn_top->isChecked());
    ws->GetShowImageParam(show, top, zoomable, scale);
    EXPECT_FALSE(show);
    EXPECT_DOUBLE_EQ(scale, 1.0);

    p.lp.OnShowSimpicDlg(true);
    EXPECT_EQ(p.lp.ui->stackedWidget->currentIndex(), 1);
    ws->GetShowImageParam(show, top, zoomable, scale);
    EXPECT_TRUE(show && top && zoomable);
    EXPECT_DOUBLE_EQ(scale, 20.0);

    // Set by hand, because the side selection goes by the bridge's flag. The same call with false
    // now switches to the bottom.
    rig.bridge()->showImage = true;
    p.lp.onSelectTopOrBot(false);
    EXPECT_TRUE(p.lp.ui->btn_bottom->isChecked());
    ws->GetShowImageParam(show, top, zoomable, scale);
    EXPECT_TRUE(show);
    EXPECT_FALSE(top);

    // The two rows differ in every field, so each control has to change at least once and a
    // setting that is not passed on cannot go unnoticed. In the lists of the form, 3 and 2 are Red
    // and OSP, 0 and 1 are Green and HASL.
    const struct {
        int colour, finish;
        bool silk;
    } settings[] = {{3, 2, false}, {0, 1, true}};
    for (const auto& s : settings) {
        p.lp.ui->comboBox_color->setCurrentIndex(s.colour);
        p.lp.ui->comboBox_sur->setCurrentIndex(s.finish);
        // A click toggles the box, so it is only sent when the state differs from the wanted one.
        if (p.lp.ui->checkBox->isChecked() != s.silk) p.lp.ui->checkBox->click();
        EXPECT_EQ(ws->GetPCBColor(), s.colour);
        EXPECT_EQ(ws->GetSurf(), s.finish);
        EXPECT_EQ(ws->GetIsSilk(), s.silk);
    }

    p.lp.OnShowSimpicDlg(false);
    EXPECT_EQ(p.lp.ui->stackedWidget->currentIndex(), 0);
    ws->GetShowImageParam(show, top, zoomable, scale);
    EXPECT_FALSE(show);
}

TEST(AuditLayerPanel, PictureOutputWritesBothSidesAndReportsAFailedTopWithTheBottomWritten) {
    LayerRig rig(BoardWithOutline());
    Panel p(rig);
    const struct {
        const char* name;
        bool topBlocked;  // a folder stands where the top picture goes
        const char* message;
    } cases[] = {{"good", false, "output sucessed !"}, {"top fails", true, "output failed !"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.answer = TempPath(QStringLiteral("pictures_") + c.name);
        // Clears pictures of an earlier run, which would otherwise be taken for new output.
        QDir(p.answer).removeRecursively();
        QDir().mkpath(p.answer);
        // A file cannot be written over a folder of the same name, so the top picture fails while
        // the bottom one still has a free path.
        if (c.topBlocked) QDir().mkpath(p.answer + "/top_layer.png");
        ModalBoxAnswerer answers;
        p.lp.on_output_sum_dia_btn_clicked();
        // The output may finish after the click returns, so the test waits for the closing
        // message, which comes once for both sides.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.texts.isEmpty(); }, 60000));
        EXPECT_EQ(answers.texts, QStringList{c.message});
        // Must be clear by the time the message is shown, or the next output would be ignored.
        EXPECT_FALSE(ZrAuditLP::SimulationOutputBusy().load());
        for (const char* side : {"top_layer.png", "bottom_layer.png"}) {
            if (c.topBlocked && std::string(side) == "top_layer.png") continue;
            QImage picture(p.answer + "/" + side);
            ASSERT_FALSE(picture.isNull()) << side;
            EXPECT_GT(picture.width(), 10);
            EXPECT_GT(picture.height(), 10);
            // The size alone would also accept an empty canvas; a second colour shows that
            // something was drawn.
            EXPECT_TRUE(TwoColours(picture)) << side;
        }
    }
}

TEST(AuditLayerPanel, PictureOutputIsIgnoredWhileOneRunsAndFailsWithoutAReadyDesign) {
    LayerRig rig(BoardWithOutline());
    Panel p(rig);
    p.answer = TempPath("pictures_busy");
    QDir().mkpath(p.answer);
    // Stands in for a running output. It has to be cleared right after the click, as the later
    // clicks in this test would be ignored too.
    ZrAuditLP::SimulationOutputBusy() = true;
    p.lp.on_output_sum_dia_btn_clicked();
    ZrAuditLP::SimulationOutputBusy() = false;
    // The click is dropped before the folder question, so the user is not asked for a folder that
    // would go unused.
    EXPECT_EQ(p.folderAsked, 0);

    // A cancelled folder dialog starts nothing.
    p.answer.clear();
    p.lp.on_output_sum_dia_btn_clicked();
    EXPECT_EQ(p.folderAsked, 1);
    EXPECT_FALSE(ZrAuditLP::SimulationOutputBusy().load());

    p.answer = TempPath("pictures_not_ready");
    QDir(p.answer).removeRecursively();
    QDir().mkpath(p.answer);
    rig.bridge()->ready = false;
    ModalBoxAnswerer answers;
    p.lp.on_output_sum_dia_btn_clicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.texts.isEmpty(); }, 60000));
    // Put back only after the message has arrived, so the output sees the design as not ready for
    // as long as it runs.
    rig.bridge()->ready = true;
    EXPECT_EQ(answers.texts, QStringList{"output failed !"});
    EXPECT_TRUE(QDir(p.answer).isEmpty());
}

// The rows of appended files go, found by the layers they were bound to,
// not by their names: a user layer named like an appended one stays.
TEST(AuditLayerPanel, ClearingAppendedRowsRemovesOnlyTheRowsOfAppendedLayers) {
    LayerRig rig;
    std::vector<ZrLayer*> layers = rig.ws()->GetCurJob()->GetLayers();
    // Named like an appended layer but without the flag, so removing rows by name would wrongly
    // take it. The names are set before the panel is built, so that the rows show them.
    layers[0]->SetName(L"gtl_1v");
    layers[2]->setIsAppendFile(true);
    layers[2]->SetName(L"gto_1");
    layers[4]->setIsAppendFile(true);
    layers[4]->SetName(L"drl_1");
    Panel p(rig);
    const QStringList before = p.Names();
    // Points the current layer at one whose row is about to go; it must be null afterwards, or a
    // menu command could still act on that layer.
    p.lp.currentLayerref = rig.doc.step()->GetLayerrefByLayer(layers[4]);
    p.lp.clearAppendLayerItem();
    // Rows 2 and 4 go, so 0, 1 and 3 remain, numbered 1 to 3 without a gap. The last-row mark
    // moves to old row 3, since the row that had it was removed.
    EXPECT_EQ(p.Names(), (QStringList{before[0], before[1], before[3]}));
    EXPECT_EQ(p.Numbers(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(p.lp.Row(2)->IsLast());
    EXPECT_EQ(p.lp.currentLayerref, nullptr);
    // A second clear finds nothing more.
    p.lp.clearAppendLayerItem();
    EXPECT_EQ(p.lp.RowCount(), 3);
}

TEST(AuditLayerPanel, TheFormAndThePanelLookAsDesigned) {
    LayerRig rig;
    Panel p(rig);
    EXPECT_EQ(p.lp.objectName(), "ZrAuditLP");
    EXPECT_EQ(p.lp.ui->stackedWidget->currentIndex(), 0);
    QStringList colours, finishes;
    for (int i = 0; i < p.lp.ui->comboBox_color->count(); ++i) colours << p.lp.ui->comboBox_color->itemText(i);
    for (int i = 0; i < p.lp.ui->comboBox_sur->count(); ++i) finishes << p.lp.ui->comboBox_sur->itemText(i);
    EXPECT_EQ(colours, (QStringList{"Green", "Blue", "Black", "Red", "Yellow", "White"}));
    EXPECT_EQ(finishes, (QStringList{"ENIG", "HASL", "OSP"}));
    QSignalSpy dfm(&p.lp, &ZrAuditLP::Btn_dfm_clicked);
    QSignalSpy simpic(&p.lp, &ZrAuditLP::Btn_simpic_clicked);
    p.lp.show();
    // The mouse clicks below need a window that is really on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.lp, eventwaits::kHangMs));
    QTest::mouseClick(p.lp.ui->btn_dfm, Qt::LeftButton);
    QTest::mouseClick(p.lp.ui->btn_sim, Qt::LeftButton);
    EXPECT_EQ(dfm.count(), 1);
    EXPECT_EQ(simpic.count(), 1);
    const QRect r = p.lp.GetDfmButtonRect();
    EXPECT_EQ(r.size(), p.lp.ui->btn_dfm->size());
    // The button lies inside topwidget, so both y positions are added, and then a fixed 70. With y
    // positions of 0 and 10 the top would be 80.
    EXPECT_EQ(r.top(), p.lp.ui->topwidget->y() + p.lp.ui->btn_dfm->y() + 70);
    // The pictures are saved for viewing only; nothing compares them.
    p.lp.grab().save(PictureDir(PELLORA_PICTURE_DIR) + "/layer_panel.png");
    p.lp.OnShowSimpicDlg(true);
    p.lp.grab().save(PictureDir(PELLORA_PICTURE_DIR) + "/layer_panel_picture_page.png");
}
