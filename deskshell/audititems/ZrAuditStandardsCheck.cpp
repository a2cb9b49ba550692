/*
 * Compares the pads of placed parts with the standard sizes and spacings of their packages and
 * files each usable mismatch as a record. Run lets the analysis read the BOM and check the pads,
 * finds the outer signal and silk layers, then goes through the two mismatch lists with
 * FileSpacing and FileSize. These two also keep the counts and extreme values that WriteLogValues
 * prints. The analysis is a member because the log goes through its lists once more.
 */
#include "deskshell/audititems/ZrAuditStandardsCheck.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrEntity.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/AuditStepPreparation.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "deskshell/bom/BomStandardAnalysis.h"
#include "platform/CodePage936.h"

namespace {

// Handed to both record builders as their limit; 0.0508 mm equals 2 mil.
constexpr double kRecordLimit = 0.0508;  // mm

// The box of a pad entity; empty without one.
BoundBox PadBox(ZrEntity* pad) {
    return pad ? pad->GetBoundBox() : BoundBox();
}

// The tip text of a record, in code page 936 as records carry it.
std::string Tip(const QString& text) {
    return platform::Utf8ToCp936(text.toStdString());
}

// One extra log line: the mismatch's footprint text, its package name and
// designator, then the numbers ("%.3f").
std::string ExtraLine(const PadStandardResult& m, std::initializer_list<double> numbers) {
    // The leading comma leaves the first cell empty. With the numbers 0.5 and 0.65 the line ends
    // in ",0.500,0.650".
    std::string line = "," + auditlog::QuoteCell(m.footprint.toStdString()) + "," +
                       auditlog::QuoteCell(m.packageName.toStdString()) + "," +
                       auditlog::QuoteCell(m.designator.toStdString());
    for (double n : numbers) line += "," + auditlog::Fixed3(n);
    return line + "\n";
}

}  // namespace

ZrAuditStandardsCheck::ZrAuditStandardsCheck(ZrAuditContext* context)
    : ZrAuditItem(context), analysis(std::make_unique<BomStandardAnalysis>()) {}

// Defaulted here, where BomStandardAnalysis is a complete type, as unique_ptr needs that to delete
// it.
ZrAuditStandardsCheck::~ZrAuditStandardsCheck() = default;

// A constant, whatever the number of mismatches.
int ZrAuditStandardsCheck::GetScore() {
    return 1;
}

void ZrAuditStandardsCheck::Run() {
    if (!context) return;
    const QString name = GetName();
    const QString sizeKind = Translate("Size");
    const QString spacingKind = Translate("Spacing");
    context->kinds[name] = QStringList{sizeKind, spacingKind};
    if (!context->step) return;

    analysis->step = context->step;
    // Package information is loaded only when BOM parts were read, but the pad check runs in both
    // cases.
    if (analysis->ReadBomParts(findAuditBomFile(context, filePath))) analysis->LoadPackageInfo();
    analysis->CheckPadStandards();

    // The four outer layers must be known before any record is filed, because RecordLayers
    // compares each mismatch's layer with them.
    LayerAnalyze layers;
    layers.pStep = context->step;
    layers.StartAnalyze();
    topSignal = layers.pTopSignal;
    botSignal = layers.pBotSignal;
    topSilk = layers.pTopSilk;
    botSilk = layers.pBotSilk;
    for (const PadStandardResult& mismatch : analysis->spacingErrors)
        if (mismatch.layer && mismatch.spacingError) FileSpacing(name, mismatch);
    for (const PadStandardResult& mismatch : analysis->padSizeErrors)
        if (mismatch.layer && (mismatch.lengthError || mismatch.widthError)) FileSize(name, mismatch);

    // One message is appended for each kind in the order of the kind names, size first, even when
    // nothing was filed, so the position tells the kind.
    const QString problem = Translate("Your design package specifications are different ,please check the problem");
    messages.append(sizeCount > 0 ? problem : Translate(""));
    messages.append(spacingCount > 0 ? problem : Translate(""));
    // Only pads of the wrong size warn; a gap that differs is reported alone.
    const bool sizeMismatch = !analysis->padSizeErrors.isEmpty();
    // The state follows the analysis list and not sizeCount, so a size mismatch without a layer,
    // which is never filed, still gives state 2.
    state = sizeMismatch ? 2 : 1;
    compareText = Translate(sizeMismatch ? "error" : "normal");
}

// The mismatch's own layer comes first, followed by the silk layer of the same side if there is
// one. A layer that is neither outer signal layer stands alone.
std::vector<ZrLayerref*> ZrAuditStandardsCheck::RecordLayers(const PadStandardResult& mismatch) const {
    std::vector<ZrLayerref*> layers{mismatch.layer};
    if (mismatch.layer == topSignal && topSilk)
        layers.push_back(topSilk);
    else if (mismatch.layer == botSignal && botSilk)
        layers.push_back(botSilk);
    return layers;
}

void ZrAuditStandardsCheck::FileSpacing(const QString& name, const PadStandardResult& m) {
    std::vector<ZrLayerref*> layers = RecordLayers(m);
    ResultBase* record = TransToResultSegSpirit(m.nearestA, m.nearestB, layers, kRecordLimit);
    // Without a record nothing is counted, so the count and the largest deviation cover filed
    // records only.
    if (!record) return;
    record->tip =
        Tip(Translate("Your design \"package inner spacing\" is different from the package %1 %2 "
                      "specification inner spacing %3, please check the problem")
                .arg(m.packageName, QString::number(m.spacing, 'f', 2), QString::number(m.standardSpacing, 'f', 2)));
    fileResult(*context, name, m.layer, Translate("Spacing"), record);
    ++spacingCount;
    // The deviation has no sign: a gap of 0.45 against a standard of 0.60 counts as 0.15, just as
    // a gap of 0.75 would.
    largestSpacingDeviation = std::max(largestSpacingDeviation, std::fabs(m.spacing - m.standardSpacing));
}

// The record's box spans both pads, while the tip and the smallest sizes use the first pad alone.
void ZrAuditStandardsCheck::FileSize(const QString& name, const PadStandardResult& m) {
    const BoundBox first = PadBox(m.padA.entity);
    BoundBox box = first;
    box.Combine(PadBox(m.padB.entity));
    std::vector<ZrLayerref*> layers = RecordLayers(m);
    ResultBase* record = TransToResultBoxSpirit(box, layers, kRecordLimit);
    if (!record) return;
    record->tip =
        Tip(Translate("Your design is %1 package ,and the pad is %2*%3 , which is different pad size of "
                      "%4 * %5mm (length * width). Please check the problem")
                .arg(m.packageName, QString::number(m.padA.width, 'f', 2), QString::number(m.padA.length, 'f', 2),
                     QString::number(m.padA.standardLength, 'g', 6), QString::number(m.padA.standardWidth, 'g', 6)));
    fileResult(*context, name, m.layer, Translate("Size"), record);
    ++sizeCount;
    // Width and height are tracked apart and may come from different pads: boxes of 0.30 x 0.90
    // and 0.50 x 0.40 give 0.30 and 0.40.
    smallestPadWidth = std::min(smallestPadWidth, first.Width());
    smallestPadHeight = std::min(smallestPadHeight, first.Height());
}

void ZrAuditStandardsCheck::WriteLogValues(FILE* file) {
    auditlog::WriteLines(
        file, {"smd standards space count", "space min dis", "width-height count", "min width", "min height", "time"},
        filePath.toStdString(),
        {auditlog::Int(spacingCount), auditlog::Fixed3(largestSpacingDeviation), auditlog::Int(sizeCount),
         auditlog::Fixed3(smallestPadWidth), auditlog::Fixed3(smallestPadHeight),
         auditlog::TimeCell(startTick, endTick)});
    std::string lines;
    // Only the layer is checked here, not the error flags or whether a record was made, so there
    // can be more extra lines than the counts above say.
    for (const PadStandardResult& m : analysis->spacingErrors)
        if (m.layer) lines += ExtraLine(m, {m.standardSpacing, m.spacing});
    for (const PadStandardResult& m : analysis->padSizeErrors) {
        if (!m.layer) continue;
        const BoundBox first = PadBox(m.padA.entity);
        // The standard length and width come first, then the height and width of the first pad's
        // box.
        lines += ExtraLine(m, {m.padA.standardLength, m.padA.standardWidth, first.Height(), first.Width()});
    }
    // The extra lines go out in one write after the main record; without mismatches the text is
    // empty and nothing is added.
    std::fwrite(lines.data(), 1, lines.size(), file);
}
