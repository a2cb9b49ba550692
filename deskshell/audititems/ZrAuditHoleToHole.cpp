// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrAuditHoleToHole.h"

#include <algorithm>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "geometry/ZrMath.h"

namespace {

// The number a layer name ends in, or -1 when it ends in no digit.
int TrailingNumber(const QString& name) {
    // Walks back over the digits at the end, so the whole number is read: "l12" gives 12, not 2,
    // and "top" gives -1.
    int start = name.size();
    while (start > 0 && name[start - 1].isDigit()) --start;
    if (start == name.size()) return -1;
    bool ok = false;
    const int number = name.mid(start).toInt(&ok);
    // A run of digits too long for an int fails to convert and counts as no number.
    return ok ? number : -1;
}

bool Equal(double a, double b) {
    return ZrMath::Compare(a, b) == COMPARE_EQUAL;
}

}  // namespace

ZrAuditHoleToHole::ZrAuditHoleToHole(ZrAuditContext* context) : ZrAuditHoleItem(context) {}

ZrAuditHoleToHole::~ZrAuditHoleToHole() = default;

int ZrAuditHoleToHole::GetScore() {
    return score;
}

// The positions are the kind numbers used for the grades, the message texts and worstKind.
QStringList ZrAuditHoleToHole::KindNames() const {
    return {Translate("Hole To Hole (SameNetVia)"), Translate("Hole To Hole (DifNetVia)"),
            Translate("Hole To Hole (PlugNet)")};
}

void ZrAuditHoleToHole::ReadLimits() {
    const double factor = context ? context->copperFactor : 0.0;
    sameNetLimit = ReadLimit(QStringLiteral("sameNetVia"));
    difNetUp = ReadLimit(QStringLiteral("difNetVia_up"));
    difNetLow = ReadLimit(QStringLiteral("difNetVia_low"));
    // Only the component-hole limits and the general limit are adjusted for copper; the via limits
    // above stay as read. The adjusted general limit also serves the two via kinds in GradePairs.
    plugLimits.up = copperAdjusted(ReadLimit(QStringLiteral("plugNet_up")), factor);
    plugLimits.low = copperAdjusted(ReadLimit(QStringLiteral("plugNet_low")), factor);
    plugLimits.gen = copperAdjusted(ReadLimit(QStringLiteral("gen")), factor);
}

void ZrAuditHoleToHole::Run() {
    if (!context || !drill) return;
    context->kinds[GetName()] = KindNames();
    ReadLimits();
    drill->step = context->step;
    // All three search limits take the general limit, so ReadLimits has to come before this and
    // the analysis after it.
    drill->viaHoleLimitS = plugLimits.gen;
    drill->viaHoleLimitD = plugLimits.gen;
    drill->plugHoleLimit = plugLimits.gen;
    drill->AnalyzeHoleHoleDistance();
    state = 1;
    GradePairs(drill->sameNetVia, drill->difNetVia, drill->plugNet);
}

std::vector<ZrLayerref*> ZrAuditHoleToHole::MatchingInnerLayers(ZrLayerref* drill,
                                                                const std::vector<ZrLayerref*>& inner) {
    std::vector<ZrLayerref*> matched;
    if (!drill || !drill->GetLayer()) return matched;
    const int start = drill->GetLayer()->GetStartPos();
    // Without this test a start of -1 would match each inner layer whose name ends in no digit,
    // because TrailingNumber returns -1 for those too.
    if (start < 0) return matched;
    for (ZrLayerref* layer : inner) {
        if (layer && layer->GetLayer() && TrailingNumber(auditLayerName(layer)) == start) matched.push_back(layer);
    }
    return matched;
}

std::vector<ZrLayerref*> ZrAuditHoleToHole::PairLayers(ZrLayerref* drillLayer) const {
    std::vector<ZrLayerref*> layers{drillLayer};
    const std::vector<ZrLayerref*> matched = MatchingInnerLayers(drillLayer, innerLayers);
    layers.insert(layers.end(), matched.begin(), matched.end());
    // A span starting at 2 with inner layers "l2" and "l3" is shown on the drill layer and "l2".
    // One starting at 1 matches neither and gets the outer layer instead, if the step has one.
    if (matched.empty() && outerLayer) layers.push_back(outerLayer);
    return layers;
}

void ZrAuditHoleToHole::FilePairs(const Pairs& pairs, const QString& kind, const GradeLimits& limits, bool sameNet,
                                  KindGrade& grade) {
    const QString name = GetName();
    // Same-net pairs must be wider than the limit to pass; the other kinds already pass when they
    // equal it.
    const PassTest test = sameNet ? PassTest::AboveUp : PassTest::AtOrAboveUp;
    for (const HoleHoleDistResult* pair : pairs) {
        if (!pair) continue;
        ResultBase* record = fileSegmentFinding(*context, name, kind, PairLayers(pair->layer), pair->fst, pair->snd,
                                                limits, grade, test);
        // There is no warning for same-net pairs, so a filed record that does not pass makes the
        // whole kind an error.
        if (sameNet && record && !record->overLimit) grade.state = 3;
    }
}

void ZrAuditHoleToHole::GradePairs(const Pairs& sameNet, const Pairs& difNet, const Pairs& plug) {
    resetSummary(*this);
    LayerAnalyze layers;
    layers.pStep = context->step;
    if (layers.pStep) layers.StartAnalyze();
    // Kept in members only so that PairLayers can reach them while the pairs are filed.
    innerLayers = layers.vecInnerSignal;
    // The bottom signal layer stands in when there is no top one; with neither, the pointer is
    // null and PairLayers leaves it out.
    outerLayer = layers.pTopSignal ? layers.pTopSignal : layers.pBotSignal;

    const QStringList kinds = KindNames();
    std::vector<KindGrade> grades(3);
    // Upper and lower limit are the same value, which leaves no band between them. With 0.2, a
    // distance of 0.2 is an error and 0.21 passes.
    FilePairs(sameNet, kinds[0], {plugLimits.gen, sameNetLimit, sameNetLimit}, true, grades[0]);
    FilePairs(difNet, kinds[1], {plugLimits.gen, difNetUp, difNetLow}, false, grades[1]);
    FilePairs(plug, kinds[2], plugLimits, false, grades[2]);
    // The layers belong to the step, so the pointers are dropped once filing is done and none is
    // kept past this grading.
    innerLayers.clear();
    outerLayer = nullptr;

    state = worstState(grades);
    // Needs the state set just before, since the summary is built from it.
    Summarize(grades);
    // An error scores 3, a warning 2 and anything lower 0.
    score = state >= 2 ? state : 0;

    // One row per kind in grade order. The same-net row has no warning texts because that kind has
    // no warning.
    const std::vector<KindMessageTexts> texts{
        {QString(), QString(), Translate("Your same net via is red"), Translate("same net via red")},
        {Translate("Your different net via is yellow"), Translate(", different net via yellow"),
         Translate("Your different net via is red"), Translate(", different net via red")},
        {Translate("Your plug hole is yellow"), Translate(", plug hole yellow"), Translate("Your plug hole is red"),
         Translate(", plug hole red")},
    };
    messages = kindMessages(grades, {mmToMil(grades[0].minimum), mmToMil(grades[1].minimum),
                                     mmToMil(grades[2].minimum)},
                            texts);
}

void ZrAuditHoleToHole::Summarize(const std::vector<KindGrade>& grades) {
    applySummary(*this, summarizeMinimum(state, grades, plugLimits.gen));
    // The reported kind: component pairs win a tie, then different-net vias.
    const double vias = std::min(grades[0].minimum, grades[1].minimum);
    // With findings in all kinds, minima of 0.3, 0.2 and 0.2 report kind 2, while 0.2, 0.3 and 0.3
    // keep kind 0. The finding test below stops a kind with no findings from being reported
    // through its initial minimum.
    const double m = std::min(vias, grades[2].minimum);
    worstKind = 0;
    if (grades[2].hasFinding() && Equal(m, grades[2].minimum))
        worstKind = 2;
    else if (grades[1].hasFinding() && Equal(m, grades[1].minimum))
        worstKind = 1;
}

void ZrAuditHoleToHole::WriteLogValues(FILE* file) {
    // Takes a pointer so that a missing analyser logs the same 100 as an empty list.
    const auto first = [](const Pairs* pairs) {
        return !pairs || pairs->empty() ? std::string("100") : auditlog::Fixed3(pairs->front()->dist);
    };
    auditlog::WriteLines(file, {"同网咯过孔 孔孔距", "不同网咯过孔 孔孔距", "插件孔", "time"}, filePath.toStdString(),
                         {first(drill ? &drill->sameNetVia : nullptr), first(drill ? &drill->difNetVia : nullptr),
                          first(drill ? &drill->plugNet : nullptr), auditlog::TimeCell(startTick, endTick)});
}
