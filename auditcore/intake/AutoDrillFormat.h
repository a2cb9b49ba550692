#pragma once

#include <string>
#include <utility>
#include <vector>

#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntityVisitor.h"

class FileFormat;
class ZrEntity;
class ZrLayerref;

// One number format tried for a drill file: decimal coordinates, the zero
// omission (0 none, 1 leading omitted as a "TZ" header says, 2 trailing
// omitted as "LZ" says), the unit (1 metric, 0 inch; the tool unit is the
// same) and the digit counts.
struct DrillFormatCandidate {
    bool decimal = false;
    int zero = 0;
    int unit = 0;
    int toolUnit = 0;
    int integerDigits = 0;
    int decimalDigits = 0;

    bool operator==(const DrillFormatCandidate& o) const {
        return decimal == o.decimal && zero == o.zero && unit == o.unit && toolUnit == o.toolUnit &&
               integerDigits == o.integerDigits && decimalDigits == o.decimalDigits;
    }
};

// Integer and decimal digit counts.
using DigitBits = std::pair<int, int>;

// Collects the verdict of one hole against the pads of one layer: a pad
// whose box centre lies within 0.025654 mm of the hole's box centre is a
// centre match, a pad and hole that nest (within 0.0254 mm) a nested match.
// Flashes and surfaces made from strokes are looked at; pads above 200 mm²
// or 20 mm on a side and pads more than five times the hole on both axes
// are ignored.
class DrillAlignVisitor : public ZrEntityVisitor {
public:
    explicit DrillAlignVisitor(ZrEntity* hole);
    void Access(void* item) override;
    bool IsInterrupt() override;

    // 1 centre match, 2 nested only, 0 nothing.
    int Answer() const { return m_centre ? 1 : (m_nested ? 2 : 0); }

private:
    BoundBox m_holeBox;
    bool m_holeIsFlash;
    bool m_centre = false;
    bool m_nested = false;
    bool m_stop = false;
};

// Guesses the number format (unit, zero omission, digits, decimal point) and
// the origin shift of one imported Excellon layer by trying candidate
// formats for real and scoring how many holes land on the pads of the copper
// and solder-mask layers of its step. The winner is written into the drill
// layer's FileFormat; the caller reads the file again with it.
class AutoDrillFormat {
public:
    AutoDrillFormat() = default;
    AutoDrillFormat(const AutoDrillFormat&) = default;
    AutoDrillFormat& operator=(const AutoDrillFormat&) = default;
    ~AutoDrillFormat() = default;

    void SetLayerref(ZrLayerref* drill) { m_pDrill = drill; }
    // Also count holes landing on inner signal layers.
    void SetMultiDrl(bool multi) { m_bMultiDrl = multi; }
    FileFormat* GetAlignFormat() const { return m_pAlignFormat; }

    // True when a candidate aligned the holes with the pads. Otherwise the
    // answer is false and, offset 0, the format is the one the file's
    // header declared (unit and zeros, the unit's customary digits) or,
    // without such a header, the first candidate's; without a step, a text
    // or any candidate the format is left as it was.
    bool StartAnalyzeDrillFormat();

    // How one hole meets the pads of a layer: 1 a pad centre within
    // 0.025654 mm of the hole's centre, 2 hole and pad only nest, 0
    // otherwise. The layer's entity index must be built (Update). The hole
    // analyses use this same test.
    static int LayerAlignDrill(ZrEntity* hole, ZrLayerref* layer);

    // The candidates of the last run, in trial order.
    const std::vector<DrillFormatCandidate>& GetCandidates() const { return m_candidates; }
    // The most digits (integer and decimal together) of a fixed-digit
    // format; a file with a longer coordinate gets no candidate.
    static constexpr int kMaxFormatDigits = 18;
    // Builds the candidate list from a drill file's text (as the run does
    // after reading the layer's format); exposed for inspection.
    void BuildCandidates(const std::string& text);
    // Probable and other digit pairs for a largest coordinate digit count.
    static void GetProbDigits(int digits, std::vector<DigitBits>& probable, std::vector<DigitBits>& other);

private:
    void Init();
    void PreTreatment();
    void GetMaybeFormat();
    bool DrillAlign();
    int DrillAlignCheck(ZrLayerref* scratch, double& score, bool earlyStop);
    bool CheckHoleTogether(ZrLayerref* scratch);
    bool CheckPartInterSect(ZrLayerref* scratch);
    void ApplyCandidate(const DrillFormatCandidate& c, bool bothAxes);

    ZrLayerref* m_pDrill = nullptr;
    FileFormat* m_pAlignFormat = nullptr;
    bool m_bMultiDrl = false;
    // The header named the unit and the zeros ("INCH,TZ"): without an
    // aligned candidate its own reading stands.
    bool m_bHeaderFormat = false;
    std::string m_text;
    LayerAnalyze m_analyze;
    std::vector<DrillFormatCandidate> m_candidates;
};
