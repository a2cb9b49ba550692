/*
 * The fixture opens the board, finds three of its layers and gives tests builders for result
 * records, readers for the navigator's lists and two ways to change the job itself. Records travel
 * from a builder into a ResultMap filled by the test, then through ShowResults into the navigator,
 * while `owned` keeps them alive until the teardown. SetUp has to succeed first, because the
 * helpers use `nav`, `ws` and the layer pointers without checking them. Expected texts are
 * compared with what the lists really hold, read back through the same widgets.
 */
#pragma once

// The result navigator of an audit window on the screen, over the
// hand-written board opened in its view, with records made by the test on
// that board's layers and features.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrSpirit.h"
#include "boardkit/shapes/ZrGeoSeg.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditSol.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/boardview/ZrLayerSort.h"

namespace navfix {

class NavigatorTest : public auditwin::AuditWindowTest {
protected:
    void SetUp() override {
        AuditWindowTest::SetUp();
        ZrAuditWidget* w = Make();
        Show(w);
        OpenBoard(w);
        nav = w->navigator;
        ws = View()->winMsg->workspace;
        // Layers are recognised by the end of their name; if two share an ending, the later one in
        // the step wins.
        for (ZrLayerref* ref : Step()->GetAllLayerref()) {
            const QString name = QString::fromWCharArray(ref->GetLayer()->GetName());
            if (name.endsWith(QLatin1String("gtl"))) top = ref;
            if (name.endsWith(QLatin1String("drl"))) drill = ref;
            if (name.endsWith(QLatin1String("gko"))) outline = ref;
        }
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use the three
        // pointers unchecked.
        ASSERT_TRUE(top && drill && outline);
    }
    void TearDown() override {
        // The base teardown comes before the records are freed, so a navigator that still lists
        // them during it holds valid pointers.
        AuditWindowTest::TearDown();
        owned.clear();
    }

    static QString Name(ZrLayerref* ref) { return QString::fromWCharArray(ref->GetLayer()->GetName()); }
    QStringList Order() const { return View()->AuditState()->layerNames; }
    // The names, in job order.
    QStringList InJobOrder(const QStringList& names) const {
        // Walking the job's order instead of `names` gives the sequence; a name the job lacks
        // drops out, so callers check the size.
        QStringList out;
        for (const QString& name : Order())
            if (names.contains(name)) out << name;
        return out;
    }

    // Sets the fields common to all records and takes ownership, returning the concrete type so
    // that the builder can fill in the rest. `kind` has to match the record class, as the builders
    // below pair them.
    template <class Record>
    Record* Keep(Record* record, int kind, ZrLayerref* layer, double value, bool pass) {
        record->type = kind;
        record->layers = {layer};
        record->value = value;
        // True marks a record that passes, false one that fails.
        record->overLimit = pass;
        owned.emplace_back(record);
        return record;
    }
    // A gap from `a` to `b` on the layer.
    ResultBase* Gap(ZrLayerref* layer, double value, bool pass, AcGePoint2d a = AcGePoint2d(1, 1),
                    AcGePoint2d b = AcGePoint2d(2, 1)) {
        // The default end points lie 1 apart whatever `value` is: the listed number comes from
        // `value`, not from the points.
        auto* r = Keep(new ResultShowSegSpirit, 2, layer, value, pass);
        r->firstPoint = a;
        r->secondPoint = b;
        return r;
    }
    ResultBase* Box(ZrLayerref* layer, double value, bool pass, const BoundBox& box) {
        auto* r = Keep(new ResultShowBoundboxSpirit, 3, layer, value, pass);
        r->box = box;
        return r;
    }
    ResultBase* Boxes(ZrLayerref* layer, double value, bool pass) {
        auto* r = Keep(new ResultShowBoundboxSpirits, 4, layer, value, pass);
        // One box only, spanning 1 to 2 on both axes, so the record adds a single box to a
        // drawing.
        r->boxes = {BoundBox(1, 2, 1, 2)};
        return r;
    }
    ResultBase* WholeLayer(ZrLayerref* layer, double value, bool pass) {
        auto* r = Keep(new ResultShowLayer, 5, layer, value, pass);
        r->layer = layer;
        return r;
    }
    // Feature records are always failing ones. An empty list is allowed and gives a record with
    // nothing to frame.
    ResultBase* Features(ZrLayerref* layer, double value, std::vector<ZrEntity*> entities) {
        auto* r = Keep(new ResultShowEntities, 0, layer, value, false);
        r->entities = std::move(entities);
        return r;
    }
    ResultBase* Feature(ZrLayerref* layer, double value, ZrEntity* entity) {
        auto* r = Keep(new ResultShowEntity, 1, layer, value, false);
        r->entity = entity;
        return r;
    }
    std::vector<ZrEntity*> TopFeatures() const { return top->GetAllEntity(); }

    static QStringList Texts(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    QStringList ResultTexts() const {
        QStringList out;
        for (int i = 0; i < nav->ResultList()->model()->rowCount(); ++i) out << nav->ResultRowText(i);
        return out;
    }
    QList<int> SelectedResultRows() const {
        QList<int> rows;
        for (const QModelIndex& i : nav->ResultList()->selectionModel()->selectedIndexes()) rows << i.row();
        // Qt returns selected indexes in no promised order; sorting lets tests compare against a
        // plain ascending list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void SelectResultRows(const QList<int>& rows) const {
        QItemSelectionModel* s = nav->ResultList()->selectionModel();
        // Clearing first makes the selection exactly `rows`, since the Select flag only adds; an
        // empty list leaves nothing selected.
        s->clearSelection();
        for (int row : rows) s->select(nav->ResultList()->model()->index(row, 0), QItemSelectionModel::Select);
    }
    // Entry texts carry a count and perhaps a value, as in "SegToSeg(2p,0.05mm)", so the bare name
    // is taken out before comparing. Without a match the current entry stays.
    void SelectEntry(const QString& name) const {
        for (int i = 0; i < nav->EntryList()->count(); ++i)
            if (nav->GetOrigEntryName(nav->EntryList()->item(i)->text()) == name) nav->EntryList()->setCurrentRow(i);
    }
    BoundBox ViewBox() const { return ws->GetActiveContext()->GetViewMatrix(); }

    // Appends a copy of the sample's top copper to the job in the view, as
    // the panel's append button does, and waits for the load's end; a second
    // append deletes the layers of the first.
    void AppendSampleCopper() {
        const QString source =
            QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/samples/arduino-uno/arduino-uno.cmp");
        // A fresh numbered folder for each append, because QFile::copy refuses to overwrite an
        // existing file.
        const QString folder = m_work.path() + QStringLiteral("/append") + QString::number(++m_boards);
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(source, folder + QStringLiteral("/arduino-uno.cmp")));
        ZrGLWidget* view = View();
        QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
        view->AppendFileUrl(loadfix::FileUrls(folder, {QStringLiteral("arduino-uno.cmp")}));
        ASSERT_TRUE(done.wait(120000));
        // The closed progress dialog alone is not taken as the end of the load; the view must also
        // report itself ready and idle.
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->winMsg->ready && !view->IsLoading(); }, 60000));
        QCoreApplication::processEvents();
    }
    // Deletes `layer` the way a user does: the layer panel's editor, the
    // layer picked, the Delete key and the confirmation.
    void DeleteLayerInEditor(ZrLayer* layer) {
        ZrAuditLP* panel = window->leftPanel;
        panel->on_btn_sort_clicked();
        ZrLayerSort* editor = panel->layerSortDlg;
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        editor->OnClickLayer(layer);
        // Makes sure the Delete key will hit the intended layer.
        ASSERT_EQ(editor->CurrentLayer(), layer);
        {
            // The answerer has to exist before the key press, since a modal box would otherwise
            // hold up keyClick with nobody to confirm it.
            ModalBoxAnswerer answer;
            QTest::keyClick(editor, Qt::Key_Delete);
            ASSERT_EQ(answer.texts, QStringList{QStringLiteral("Will delete the layer !")});
        }
        editor->close();
        QCoreApplication::processEvents();
    }

    ZrAuditSol* nav = nullptr;
    ZrWorkspace* ws = nullptr;
    ZrLayerref* top = nullptr;
    ZrLayerref* drill = nullptr;
    ZrLayerref* outline = nullptr;
    // Sole owner of the records; result maps and the navigator only point to them.
    std::vector<std::unique_ptr<ResultBase>> owned;
};

}  // namespace navfix
