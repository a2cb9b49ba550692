#pragma once

#include <map>
#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"

struct ResultBase;
class CopperDistanceEdge;
class GcDrillCopperAnalyze;
class MinLineSpace;
class MinLineWidth;
class PadTypeAnalyze;
class PadWidthAnalyze;
class ZrEntity;
class ZrGeoLoop;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// Switches and limits of the signal-layer audit (lengths in mm). The order
// audit fills it from its "signal" configuration.
struct SignalCheckParam {
    bool alonePad = true;
    bool compensate = true;
    double compensateLow = 0.02032;
    double compensateUp = 0.03048;
    double compensateInnerLow = 0.01905;
    double compensateInnerUp = 0.0508;
    bool compare = true;
    double compareSeg = 0.2032;
    double compareSurf = 0.3048;
    bool pthPad = true;
    bool linewidth = true;
    double linewidthLimit = 0.1524;
    bool conductorWidth = true;
    double conductorWidthLimit = 0.1524;
    double sameNetSpaceLimit = 0.1524;
    bool lineSpace = true;
    double lineSpaceLimit = 0.1524;
    bool holeToCopper = true;
    double holeToCopperPth = 0.1778;
    double holeToCopperNpth = 0.1778;
    double holeToCopperPthIn = 0.1778;
    double holeToCopperNpthIn = 0.1778;
    bool holeRing = true;
    double holeRingViaOut = 0.1016;
    double holeRingPthOut = 0.1016;
    double holeRingViaIn = 0.1016;
    double holeRingPthIn = 0.1016;
    bool minPad = true;
    double minPadTrip = 0.2;
    double minPadNormal = 0.25;
    double minPadBGA = 0.3;
    bool routToCopper = true;
    double routToCopperLimit = 0.508;
    bool netAnalyze = true;
    double shrinkCopper = 0;
};

// A plated hole of the drill layer that no copper of the signal layer
// touches.
struct MissPthPadRecord {
    ZrLayerref* pDrill = nullptr;
    ZrLayerref* pSignal = nullptr;
    ZrEntity* pHole = nullptr;
};

// One difference area between a working layer and its original: a box about
// every difference point.
struct CompareDiffRecord {
    ZrLayerref* pWork = nullptr;
    ZrLayerref* pOrig = nullptr;
    std::vector<BoundBox> vecBox;
};

// Result names of the signal-layer audit.
namespace SignalResultName {
extern const wchar_t* const kAlonePad;
extern const wchar_t* const kMissPthPad;
extern const wchar_t* const kEntityCut;
extern const wchar_t* const kCompareSeg;
extern const wchar_t* const kCompareSurf;
extern const wchar_t* const kWidMinWire;
extern const wchar_t* const kWidConductor;
extern const wchar_t* const kDistSameNet;
extern const wchar_t* const kDistSegToSeg;
extern const wchar_t* const kHoleToSegVia;
extern const wchar_t* const kHoleToSegPth;
extern const wchar_t* const kHoleToSegNPth;
extern const wchar_t* const kHoleToSurfVia;
extern const wchar_t* const kHoleToSurfPth;
extern const wchar_t* const kHoleToSurfNPth;
extern const wchar_t* const kRingViaOut;
extern const wchar_t* const kRingPthOut;
extern const wchar_t* const kRingViaIn;
extern const wchar_t* const kRingPthIn;
extern const wchar_t* const kMinPad;
extern const wchar_t* const kMinBGA;
extern const wchar_t* const kCopperToEdge;
}  // namespace SignalResultName

// The copper audit of an order: runs the switched-on copper checks on a work
// step whose layers carry the order flow's short names ("gtl", "gbl", "drl",
// "gko", inner layers by name), with the copper as received kept beside each
// working layer under its name followed by "+1". Besides the usual width,
// spacing, pad, hole and edge checks it compares every working layer with
// its original, verifies the etch compensation applied to it and tells
// whether the working copper would open or short a net of the original.
// Findings end up as result records under fixed names (mapShowResult), a
// report text and a pass flag.
//
// The audit changes the step it reads (nets, board net ids, marks, a 0.4 mm
// round symbol on an outer original) and must have the step to itself.
class SignalCheck {
public:
    static SignalCheck* Create() { return new SignalCheck(); }
    void Release() { delete this; }
    SignalCheck() = default;
    ~SignalCheck();
    // The audit owns its analysers, records and prepared layers.
    SignalCheck(const SignalCheck&) = delete;
    SignalCheck& operator=(const SignalCheck&) = delete;

    // Runs the audit on pStep with param; nothing without a step. A new run
    // replaces what an earlier one found.
    void StartCheck();
    // Plated holes of the drill layer without copper of the signal layer on
    // them go to vecMissPthPad. A slot drawn as two round ends and a stroke
    // is tested once, through its stroke.
    void CheckPthPad(ZrLayerref* signal, ZrLayerref* drill);

    ZrStep* pStep = nullptr;
    SignalCheckParam param;
    PadTypeAnalyze* pPadTypeAnalyze = nullptr;
    std::vector<MissPthPadRecord*> vecMissPthPad;
    std::vector<CompareDiffRecord> vecCompareSeg;
    std::vector<CompareDiffRecord> vecCompareSurf;
    MinLineWidth* pMinLineWidth = nullptr;
    MinLineSpace* pMinLineSpace = nullptr;
    GcDrillCopperAnalyze* pDrillCopper = nullptr;
    PadWidthAnalyze* pPadWidth = nullptr;
    CopperDistanceEdge* pCopperEdge = nullptr;
    bool bShrinkOpenShort = false;
    // Outer copper shapes cut at the board edge; the shapes are the layer's.
    std::map<ZrLayerref*, std::vector<ZrGeoShape*>> mapCutShape;
    std::wstring strReport;
    // Records owned by the audit.
    std::map<std::wstring, std::vector<ResultBase*>> mapShowResult;
    bool bPass = true;

    ZrLayerref* pTopSignal = nullptr;
    ZrLayerref* pBotSignal = nullptr;
    std::vector<ZrLayerref*> vecInnerSignal;
    ZrLayerref* pMainDrill = nullptr;
    ZrLayerref* pOutline = nullptr;
    // Per inner layer: the original prepared for the checks (the found one,
    // or its inverse-polarity copy when it is drawn negative), null without.
    std::vector<ZrLayerref*> vecOrigInner;
    std::vector<ZrLayerref*> vecInvertedOrig;  // owned
    // Per inner layer: the original as found in the step, null without.
    std::vector<ZrLayerref*> vecOrigInnerFound;
    // "gtl+1" and "gbl+1" with the board outline cut out of them.
    ZrLayerref* pOrigTop = nullptr;
    ZrLayerref* pOrigBot = nullptr;
    std::vector<ZrLayerref*> vecOwnedLayer;  // owned
    ZrGeoLoop* pProfileLoop = nullptr;       // owned

private:
    void AnalyzeOrigNeg();
    void OrigLayerBoardNet();
    void OrigLayerAloneWire();
    void AnalyzeAlonePad();
    void AnalyzeCompareOrig();
    void EtchCompensationAnalyze();
    void CheckHolePthPad(ZrLayerref* signal, ZrLayerref* drill, ZrGeoShape* hole);
    void ShrinkCopperNetAnalyze();
    void GetShowResult();
    // The step's layer shown for a prepared original.
    ZrLayerref* GetOrigLayer(ZrLayerref* prepared);
    // Board nets of the signal layers through a copy of the main drill.
    void GetBoardNet(const std::vector<ZrLayerref*>& layers);
    // A copy of the layer with the outline's tracks and arcs drawn over it
    // as negative 0.4 mm strokes; null without an outline layer.
    ZrLayerref* DeleteOutline(ZrLayerref* layer);
    ZrLayerref* CopyLayer(ZrLayerref* layer);
    // The prepared originals present, outer ones first and last.
    std::vector<ZrLayerref*> OrigLayers() const;
    // Frees what an earlier run made.
    void Clear();
};
