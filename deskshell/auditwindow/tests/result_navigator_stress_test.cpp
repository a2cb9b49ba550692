// Edits, undos, redos, appended files, deleted layers, unit switches, closed
// and reopened jobs while the result navigator shows the results of a run,
// in a random order; the program also runs under the sanitizers, where a
// record or feature read after it was freed stops it.
#include <QRandomGenerator>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditwindow/tests/result_navigator_fixture.h"

namespace navfix {
namespace {

// The signal layers of the job in the view.
std::vector<ZrLayer*> SignalLayers(ZrWorkspace* space) {
    std::vector<ZrLayer*> out;
    ZrJob* job = space->GetCurJob();
    if (!job) return out;
    for (ZrLayer* layer : job->GetLayers())
        if (layer->GetLayerType() == LAYER_SIGNAL) out.push_back(layer);
    return out;
}

TEST_F(NavigatorTest, RandomEditsUndosAndClosedJobsWhileResultsAreShown) {
    WriteRules({auditwin::Rule("MinLineWidth", 1), auditwin::Rule("MinLineSpace", 1)});
    OpenSample(window.get());
    QRandomGenerator random(20261216);
    for (int step = 0; step < 60; ++step) {
        const int command = static_cast<int>(random.bounded(10));
        SCOPED_TRACE(QStringLiteral("step %1, command %2").arg(step).arg(command).toStdString());
        ZrWorkspace* space = View()->winMsg->workspace;
        switch (command) {
            case 0:
                // A run, then the first item's results on the board; a job
                // without signal layers is opened anew first (one without
                // layers would make the run ask for a file).
                if (!Step() || SignalLayers(space).empty()) OpenSample(window.get());
                window->OnShowAuditPreDlg();
                ASSERT_TRUE(WaitRunEnd(window.get()));
                QCoreApplication::processEvents();
                window->preview->close();
                if (!View()->AuditState()->items.empty())
                    window->OnShowAuditSolDlg(View()->AuditState()->items.front()->GetName());
                if (nav->ResultList()->model()->rowCount() > 0) nav->on_btn_first_clicked();
                break;
            case 1:
                if (nav->ResultList()->model()->rowCount() > 0) nav->on_btn_next_clicked();
                break;
            case 2:
                space->deleteEntitys(false);
                break;
            case 3:
                space->GetUndoStack()->undo();
                break;
            case 4:
                space->GetUndoStack()->redo();
                break;
            case 5:
                space->CloseOldJob();
                break;
            case 6:
                // The copy made a signal layer, as in the layer editor: the
                // next run puts records on it, and the next append deletes it.
                if (!Step()) break;
                AppendSampleCopper();
                if (ZrLayer* copy = space->GetCurJob()->GetLayer(L"arduino-uno.cmp_1")) {
                    copy->SetLayerType(LAYER_SIGNAL);
                    Q_EMIT View()->winMsg->UpdateLayer();
                }
                break;
            case 7:
            {
                // A shown record's layer, else any signal layer.
                const std::vector<ZrLayer*> layers = SignalLayers(space);
                ZrLayer* layer = layers.empty() ? nullptr : layers[random.bounded(static_cast<int>(layers.size()))];
                if (!nav->ListedResults().empty() && !nav->ListedResults().front()->layers.empty())
                    layer = nav->ListedResults().front()->layers.front()->GetLayer();
                if (layer) DeleteLayerInEditor(layer);
            }
                break;
            case 8:
            {
                const bool toMM = space->GetCurUnitMode() != ZR_UNIT_MM;
                QMetaObject::invokeMethod(window.get(), toMM ? "OnMM" : "OnInch");
            }
                break;
            default:
                nav->ListModeBox()->setCurrentIndex(static_cast<int>(random.bounded(3)));
                break;
        }
        QCoreApplication::processEvents();
        const ZrViewAuditState* record = View()->AuditState();
        // Whatever happened, a shown record belongs to the view's run.
        for (ResultBase* shown : nav->ListedResults()) {
            ASSERT_NE(record->context, nullptr);
            bool found = false;
            for (const auto& layers : record->context->results)
                for (const auto& kinds : layers)
                    for (const auto& records : kinds)
                        found = found || std::find(records.begin(), records.end(), shown) != records.end();
            EXPECT_TRUE(found);
        }
    }
}

}  // namespace
}  // namespace navfix
