#pragma once

#include <limits>
#include <memory>

#include "deskshell/audititems/ZrAuditItem.h"

class BomStandardAnalysis;
class ZrLayerref;
struct PadStandardResult;

// "StandardsCheck": the two-pad SMD parts of the BOM beside the input
// against the standard dimensions of their packages. Pad gaps that do not
// fit are filed as segments between the pads, pad sizes that do not fit as
// boxes over the pads; only size mismatches warn. Costs one point.
class ZrAuditStandardsCheck : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditStandardsCheck(ZrAuditContext* context);
    ~ZrAuditStandardsCheck() override;

    void Run() override;
    // Always 1.
    int GetScore() override;
    // The spacing-mismatch count, the largest spacing deviation, the
    // size-mismatch count, the smallest pad width and height, the run time
    // and the program folder; then one line per spacing mismatch and one
    // per size mismatch filed.
    void WriteLogValues(FILE* file) override;

    std::unique_ptr<BomStandardAnalysis> analysis;
    int spacingCount = 0;
    double largestSpacingDeviation = 0.0;                                // mm
    double smallestPadWidth = std::numeric_limits<double>::infinity();   // mm
    double smallestPadHeight = std::numeric_limits<double>::infinity();  // mm
    int sizeCount = 0;

private:
    // The record layers of a mismatch: its pad layer and the silkscreen of
    // that side, when there is one.
    std::vector<ZrLayerref*> RecordLayers(const PadStandardResult& mismatch) const;
    void FileSpacing(const QString& name, const PadStandardResult& mismatch);
    void FileSize(const QString& name, const PadStandardResult& mismatch);

    ZrLayerref* topSignal = nullptr;
    ZrLayerref* botSignal = nullptr;
    ZrLayerref* topSilk = nullptr;
    ZrLayerref* botSilk = nullptr;
};
