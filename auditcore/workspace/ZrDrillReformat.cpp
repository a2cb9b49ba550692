// A drill layer read again under another number format, undoably.
#include "auditcore/workspace/ZrDrillReformat.h"

#include <utility>

#include "auditcore/workspace/ZrUndoStack.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"

namespace {

// The features of the layer that are not in it at the moment (the old ones
// while done, the new ones while undone) wait in a layer of their own, which
// the command owns; undo and redo exchange the two.
class ReformatDrillCommand : public UndoCommand {
public:
    ReformatDrillCommand(ZrWorkspace* workspace, ZrLayerref* layer, ZrLayerref* waiting)
        : m_workspace(workspace), m_layer(layer), m_waiting(waiting) {}
    ~ReformatDrillCommand() override { m_waiting->Release(); }
    ReformatDrillCommand(const ReformatDrillCommand&) = delete;
    ReformatDrillCommand& operator=(const ReformatDrillCommand&) = delete;

    void undo() override { Exchange(); }
    void redo() override { Exchange(); }

private:
    void Exchange() {
        m_layer->SwapFeatures(m_waiting);
        m_layer->Update();
        if (ZrStep* step = m_layer->GetJob() ? m_layer->GetJob()->GetWorkStep() : nullptr) step->SetNetDirty();
        if (m_workspace) m_workspace->WorldRedraw();
    }

    ZrWorkspace* m_workspace;
    ZrLayerref* m_layer;
    ZrLayerref* m_waiting;
};

}  // namespace

bool ReformatDrillLayer(ZrWorkspace* workspace, ZrLayerref* layer, FileFormat* format,
                        const std::function<void()>& beforeSwap) {
    ZrLayerref* read = ZrLayerref::Create();
    read->SetFileFormat(format);
    if (!layer || !workspace) {
        read->Release();
        return false;
    }
    read->setJob(layer->GetJob());
    read->SetLayer(layer->GetLayer());
    {
        ExcellonParse parse(format, read);
        parse.ImportExcellon();
    }
    if (list_empty(read->GetEntityHead())) {
        read->Release();
        return false;
    }
    if (beforeSwap) beforeSwap();
    layer->SwapFeatures(read);
    layer->Update();
    if (ZrJob* job = layer->GetJob())
        if (ZrStep* step = job->GetWorkStep()) step->SetNetDirty();
    workspace->GetUndoStack()->push(new ReformatDrillCommand(workspace, layer, read));
    return true;
}
