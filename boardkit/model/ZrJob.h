#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrObject.h"

class ZrLayer;
class ZrLayerref;
class ZrStep;

// The root of the CAM job model: one board's fabrication data. The job owns
// its steps (its child list, in append order), its layers (one list in
// stack order), the user symbols (layers in step by name, with the layers
// they refer to), the stroke font text is drawn with, and the interrupt flag
// that long operations poll.
//
// Every construction sets the process-wide tolerances to 2.54e-4 (points)
// and 1e-5 (vectors) and refills the shared layer palette.
//
// Jobs are not copied: a copy would share the steps, layers and symbols.
class ZrJob : public ZrTreeObject {
public:
    static ZrJob* Create();
    // Empties the job, then frees the font, the symbol map and the name.
    ~ZrJob() override;

    ZrJob(const ZrJob&) = delete;
    ZrJob& operator=(const ZrJob&) = delete;

    // A null name sets the empty name.
    const wchar_t* GetJobName() const { return m_name.c_str(); }
    void SetJobName(const wchar_t* name) { m_name = name ? name : L""; }
    void setInterrupt(bool on) { m_bInterrupt.store(on, std::memory_order_relaxed); }
    bool getIsInterrupt() const { return m_bInterrupt.load(std::memory_order_relaxed); }
    ZrFontParse* GetFontParse() { return &m_font; }

    // Steps.
    // Appends the step unless it is there; a step with the work flag takes
    // it from the step that held it. The step's parent becomes the job.
    void AppendStep(ZrStep* step);
    ZrStep* GetWorkStep() const;
    // Makes the named step the only work step; false, and nothing changed,
    // when no step has the name.
    bool SetWorkStep(const wchar_t* name);
    // Compared exactly, letter case included.
    ZrStep* GetStep(const wchar_t* name) const;
    std::vector<ZrStep*> GetSteps() const;

    // Layers.
    list_head* GetLayerHead() { return &m_layers; }
    // Appends the layer unless it is in the list.
    void AppendLayer(ZrLayer* layer);
    // Compared exactly, letter case included.
    ZrLayer* GetLayer(const wchar_t* name) const;
    std::vector<ZrLayer*> GetLayers() const;
    // Removes the first layer in step of the layer from every step, unlinks
    // the layer and releases it, also when it was not in the list.
    void DeleteLayer(ZrLayer* layer);
    // Deletes every layer appended from another file whose name holds "_1".
    void ClearAppendLayer();
    // Whether the drill layer's span reaches the signal layer. Positions
    // count the board signal layers in list order from 1; a drill layer
    // without a span goes through every layer.
    bool DrillThroughSignal(const ZrLayer* drill, const ZrLayer* signal) const;

    // User symbols. A layer in step stored under a name held before replaces
    // it; the old one is released with its layer (unless the new one refers
    // to the same layer).
    void AppendSymbolUser(const std::string& name, ZrLayerref* layerref);
    ZrLayerref* GetSymbolUser(const std::string& name) const;

    // Releases every step, every layer and every user symbol, and the
    // attribute table. The name, the font and the flag stay.
    void Closed();

protected:
    ZrJob();

private:
    bool InLayerList(const ZrLayer* layer) const;

    std::atomic<bool> m_bInterrupt{false};
    std::wstring m_name;
    list_head m_layers;
    std::map<std::string, ZrLayerref*> m_symbolUsers;
    ZrFontParse m_font;
};
