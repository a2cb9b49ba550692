/*
 * Runs two analysers over the work step, files their findings in the context and reduces them to
 * one state, score and text. Run feeds the opening analyser's list of pads without an opening and
 * the checker's keyed result map into GradeFindings, which handles kind 0 itself and hands kinds 1
 * to 5 to GradeCheckerKind. Three tables describe the kinds and must keep the same order:
 * kCheckerKinds, kLogKeys and the names from KindNames. Filing passes the checker's records to the
 * context, so the figures for the log are copied before the lists are emptied, and WriteLogValues
 * works from those copies.
 */
#include "deskshell/audititems/ZrAuditMaskCheck.h"

#include <algorithm>
#include <limits>
#include <set>

#include "auditcore/drillmask/MaskCheck.h"
#include "auditcore/drillmask/SoldMaskCheck.h"
#include "auditcore/framework/ResultBase.h"
#include "boardkit/shapes/ZrGeo.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

namespace {

// Values closer than this count as equal when graded.
constexpr double kAllowance = 1e-8;

// How one checker kind is graded: its bounds' rule keys, the source texts
// of its messages (a missing-bridge message carries no number) and the
// points of an error and of a warning.
struct CheckerKind {
    // Must match the checker's map key character for character, full-width brackets included. The
    // map is read with operator[], so a misspelt key yields a new empty list and the kind grades
    // as having no findings.
    const wchar_t* key;
    const char* redBound;
    const char* yellowBound;
    const char* redLead;
    // Null when the message has no number; the lead text is then the whole message.
    const char* redTail;
    const char* yellowLead;
    const char* yellowTail;
    int redPoints;
    int yellowPoints;
};

// Indexed by kind minus 1, so entry 0 is kind 1 (coverage). Moving a row also means moving its
// name in KindNames and its key in kLogKeys. The two rows of a same-net pair share their bounds
// and texts and differ only in the key.
const CheckerKind kCheckerKinds[] = {
    {L"Coverage（盖线）", "coverage_red_up", "coverage_yellow_up", "Your Coverage is red", ", Coverage warning",
     "Your Coverage is yellow", ", Coverage hint", 2, 1},
    {L"BridgeSpace（桥）", "bridgeSpace_red_up", "bridgeSpace_yellow_up", "Your BridgeSpace is red",
     ", BridgeSpace warning", "Your BridgeSpace is yellow", ", BridgeSpace hint", 1, 0},
    {L"BridgeSpaceSameNet（桥）", "bridgeSpace_red_up", "bridgeSpace_yellow_up", "Your BridgeSpace is red",
     ", BridgeSpace warning", "Your BridgeSpace is yellow", ", BridgeSpace hint", 1, 0},
    {L"NoBridge（漏桥）", "missBridgeSpace_red_up", "missBridgeSpace_yellow_up", "Your mask maybe miss Bridge is red",
     nullptr, "Your mask maybe miss Bridge is yellow", nullptr, 1, 0},
    {L"NoBridgeSameNet（漏桥）", "missBridgeSpace_red_up", "missBridgeSpace_yellow_up",
     "Your mask maybe miss Bridge is red", nullptr, "Your mask maybe miss Bridge is yellow", nullptr, 1, 0},
};

}  // namespace

const std::array<const wchar_t*, 6> ZrAuditMaskCheck::kLogKeys = {
    L"MissSMDPad（漏开窗）", L"Coverage（盖线）",   L"BridgeSpace（桥）",
    L"BridgeSpaceSameNet（桥）", L"NoBridge（漏桥）", L"NoBridgeSameNet（漏桥）"};

ZrAuditMaskCheck::ZrAuditMaskCheck(ZrAuditContext* context)
    : ZrAuditItem(context), openingAnalyser(new MaskCheck()), checker(SoldMaskCheck::Create()) {}

// The two analysers are owned here but end differently: the first came from new, the second from
// its own Create and goes back through Release.
ZrAuditMaskCheck::~ZrAuditMaskCheck() {
    delete openingAnalyser;
    checker->Release();
}

// The sum over the kinds. The worst case is 4 for missing openings, 2 for red coverage and 1 for
// each of the four red bridge kinds, 10 in all.
int ZrAuditMaskCheck::GetScore() {
    return score;
}

// The index is the kind number used throughout: 0 for missing openings, 1 to 5 for the rows of
// kCheckerKinds. These translated names are also the keys the records are filed under, so Run and
// GradeFindings must take them from here.
QStringList ZrAuditMaskCheck::KindNames() const {
    return QStringList{Translate("Solder Mask Un-opened"),         Translate("Solder Mask Coverage"),
                       Translate("Solder Mask BridgeSpace"),       Translate("Solder Mask BridgeSpaceSameNet"),
                       Translate("Solder Mask NoBridge"),          Translate("Solder Mask NoBridgeSameNet")};
}

void ZrAuditMaskCheck::ConfigureChecker() {
    SoldMaskAnalyzeParam& param = checker->param;
    param.notSampleGerber = false;
    param.viasCovered = false;
    param.missMaskCheck = false;
    param.missRoutCheck = false;
    param.maskRingCheck = false;
    param.bridgeCheck = false;
    param.coverageCheck = true;
    // The yellow bounds serve as search limits because GradeCheckerKind marks values clearly above
    // them as harmless. The red bounds are needed only for grading.
    param.coverageLimit = ReadLimit(QStringLiteral("coverage_yellow_up"));
    param.bridgeSpaceLimit = ReadLimit(QStringLiteral("bridgeSpace_yellow_up"));
    param.missBridgeLowLimit = ReadLimit(QStringLiteral("missBridgeSpace_yellow_up"));
    param.missBridgeUpLimit = 0.0;
    checker->step = context ? context->step : nullptr;
    checker->gcLayerAnalyze = false;
}

void ZrAuditMaskCheck::Run() {
    if (!context) return;
    context->kinds[GetName()] = KindNames();
    openingAnalyser->step = context->step;
    openingAnalyser->StartAnalyze();
    ConfigureChecker();
    checker->StartCheck();
    // Both analysers must have finished by now, since grading reads their result lists directly.
    GradeFindings(openingAnalyser->results, checker->results);
}

// Must run before GradeFindings clears the lists; afterwards the counts would be zero. A key that
// the checker did not fill gets an empty list here and is kept as count 0, value 0.
void ZrAuditMaskCheck::KeepLogCells(CheckerResults& results) {
    for (std::size_t i = 0; i < kLogKeys.size(); ++i) {
        const std::vector<ResultBase*>& records = results[kLogKeys[i]];
        logCounts[i] = static_cast<int>(records.size());
        logFirstValues[i] = records.empty() ? 0.0 : records.front()->value;
    }
}

int ZrAuditMaskCheck::GradeCheckerKind(int kind, std::vector<ResultBase*>& records) {
    const CheckerKind& how = kCheckerKinds[kind - 1];
    const QString name = GetName();
    const QString kindName = KindNames()[kind];
    const double yellow = ReadLimit(QString::fromLatin1(how.yellowBound));
    // Starts at infinity so that the first finite value is taken. It is still infinite for an
    // empty list, which is why that case returns before any number is formatted.
    double smallest = std::numeric_limits<double>::infinity();
    for (ResultBase* record : records) {
        // A record clearly above the warning bound is harmless: the result
        // navigator's failing-only mode and the reports pass it over.
        record->overLimit = record->value - yellow > kAllowance;
        fileResult(*context, name, record->layers.empty() ? nullptr : record->layers.front(), kindName, record);
        if (smallest - record->value > kAllowance) smallest = record->value;
    }
    if (records.empty()) return 0;

    const double red = ReadLimit(QString::fromLatin1(how.redBound));
    const QString number = QString::number(mmToMil(smallest), 'f', 2) + QStringLiteral("mil");
    const auto text = [&](const char* lead, const char* tail) {
        return tail ? Translate(lead) + number + Translate(tail) : Translate(lead);
    };
    // Red is tested before yellow because a value below the red bound normally lies below the
    // yellow one too. A value equal to a bound falls into the worse band: with bounds 0.05 and
    // 0.1, a smallest value of 0.05 returns 3, 0.1 returns 2 and 0.12 returns 0.
    if (smallest - red < kAllowance) {
        score += how.redPoints;
        messages[kind] = text(how.redLead, how.redTail);
        return 3;
    }
    if (smallest - yellow < kAllowance) {
        score += how.yellowPoints;
        messages[kind] = text(how.yellowLead, how.yellowTail);
        return 2;
    }
    return 0;
}

void ZrAuditMaskCheck::GradeFindings(const std::vector<MaskPadMissResult*>& missing, CheckerResults& results) {
    const QString name = GetName();
    const QString unopened = KindNames()[0];
    state = 1;
    // Collects the bands that occur. The set is ordered, so its last element is the worst one.
    std::set<int> bands;
    // One text is appended per kind, empty until the kind is graded badly, so that the list index
    // equals the kind number. This relies on the list being empty on entry.
    messages.append(QString());

    for (const MaskPadMissResult* miss : missing) {
        bands.insert(3);
        std::vector<ZrLayerref*> layers{miss->maskLayer, miss->featureLayer};
        ResultBase* record = TransToResultBoxSpirit(miss->shape->GetBoundBox(), layers, 0.0508);
        record->mark = 1;
        fileResult(*context, name, miss->maskLayer, unopened, record);
        messages[0] = Translate("The mask may missed");
    }
    // A flat charge: one missing opening costs the same four points as fifty.
    if (!missing.empty()) score += 4;

    KeepLogCells(results);
    for (int kind = 1; kind <= 5; ++kind) {
        messages.append(QString());
        // A reference, not a copy, so that the clear below empties the checker's own list.
        std::vector<ResultBase*>& records = results[kCheckerKinds[kind - 1].key];
        const int band = GradeCheckerKind(kind, records);
        if (band) bands.insert(band);
        // The context owns the filed records now; the checker must not free
        // them again.
        records.clear();
    }

    // With bands 2 and 3 present the state is 3; without bands it stays 1.
    state = bands.empty() ? 1 : *bands.rbegin();
    resultValue = state == 1 ? Translate("Normal") : Translate("SoldMask Abnormal");
    compareText = resultValue.toString();
    isLength = false;
}

void ZrAuditMaskCheck::WriteLogValues(FILE* file) {
    std::vector<std::string> cells;
    // Each key gives two cells, the count and then the value, so the header ending in "size"
    // stands over the count. A new key needs two new headers in the same place.
    for (std::size_t i = 0; i < kLogKeys.size(); ++i) {
        cells.push_back(auditlog::Int(logCounts[i]));
        cells.push_back(logCounts[i] > 0 ? auditlog::Fixed3(mmToMil(logFirstValues[i])) : std::string("100"));
    }
    cells.push_back(auditlog::TimeCell(startTick, endTick));
    auditlog::WriteLines(file,
                         {"missSMDPad size", "missSMDPad", "coverage size", "coverage", "bridgeSpace size",
                          "bridgeSpace", "bridgeSpaceSameNet size", "bridgeSpaceSameNet", "noBridge size", "noBridge",
                          "noBridgeSameNet size", "noBridgeSameNet", "time"},
                         filePath.toStdString(), cells);
}
