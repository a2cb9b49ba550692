// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrAuditHoleToLine.h"

#include <algorithm>
#include <unordered_set>

#include "auditcore/copper/PadToPadDistance.h"
#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"
#include "geometry/ZrMath.h"

namespace {

// Kind indices in the order of the kind list and the messages.
enum : int { kOuterVia = 0, kOuterPlug, kInnerVia, kInnerPlug, kNpth, kDip };

bool EqualTo(double a, double b) {
    return ZrMath::Compare(a, b) == COMPARE_EQUAL;
}

}  // namespace

ZrAuditHoleToLine::ZrAuditHoleToLine(ZrAuditContext* context) : ZrAuditHoleItem(context) {}

ZrAuditHoleToLine::~ZrAuditHoleToLine() = default;

int ZrAuditHoleToLine::GetScore() {
    return score;
}

// The order must match the enum. The DIP kind stands last because it has a name but no grade and
// no message.
QStringList ZrAuditHoleToLine::KindNames() const {
    return {Translate("Hole To Line (viaOut)"), Translate("Hole To Line (plugOut)"),
            Translate("Hole To Line (viaIn)"),  Translate("Hole To Line (plugIn)"),
            Translate("NPTH Drl to copper"),    Translate("DIP Drl To Pad")};
}

double ZrAuditHoleToLine::InnerAllowance(int layerCount) {
    // The integer division counts whole pairs of layers beyond four, at 0.05 mm each: 4 layers
    // give 0, 6 and 7 give 0.05, and 8 give 0.1.
    return layerCount > 4 ? ((layerCount - 4) / 2) * 0.05 : 0.0;
}

void ZrAuditHoleToLine::ReadLimits() {
    viaOut = ReadGradeLimits(QStringLiteral("viaOut_"), true);
    plugOut = ReadGradeLimits(QStringLiteral("plugOut_"), true);
    viaIn = ReadGradeLimits(QStringLiteral("viaIn_"), true);
    plugIn = ReadGradeLimits(QStringLiteral("plugIn_"), true);
    const double factor = context ? context->copperFactor : 0.0;
    // Non-plated holes have only an upper and a lower limit. The general one keeps its default,
    // which is why Summarize leaves it out of its range.
    npth = GradeLimits{};
    npth.up = copperAdjusted(ReadLimit(QStringLiteral("nonmetal_tocopper_up")), factor);
    npth.low = copperAdjusted(ReadLimit(QStringLiteral("nonmetal_tocopper_low")), factor);
    const double allowance = InnerAllowance(context ? context->layerCount : 0);
    // Only the upper and lower inner limits grow with the layer count; the general ones stay as
    // read. On 8 layers an upper limit of 0.2 becomes 0.3.
    for (GradeLimits* inner : {&viaIn, &plugIn}) {
        inner->up += allowance;
        inner->low += allowance;
    }
}

void ZrAuditHoleToLine::Run() {
    if (!context || !drill) return;
    context->kinds[GetName()] = KindNames();
    ReadLimits();
    // The analyser's non-plated and DIP limits and its inner limits keep
    // their own values.
    drill->step = context->step;
    // These two search limits must be set before the analysis below runs.
    drill->viaHoleSegLimit = viaOut.gen;
    drill->plugHoleSegLimit = plugOut.gen;
    drill->AnalyzeHoleSegDistance();
    drill->AnalyzeDipHoleSmdDistance();
    // An interrupted analysis is not graded: nothing is filed, and the state, the summary and the
    // score keep the values they had before.
    if (ZrWorkspace::getInterrupt()) return;
    // The lists are matched by position. The last five share one element type, so the compiler
    // would not notice two of them being swapped.
    GradeLists({drill->dipSmd, drill->holeSegNpth, drill->outerHoleSegVia, drill->outerHoleSegPlug,
                drill->innerHoleSegVia, drill->innerHoleSegPlug});
}

void ZrAuditHoleToLine::GradeLists(const Lists& lists) {
    resetSummary(*this);
    state = 1;
    const QString name = GetName();
    const QStringList kinds = KindNames();

    for (const PadSpaceResult* dip : lists.dip) {
        if (!dip) continue;
        std::vector<ZrLayerref*> layers{dip->pLayer, dip->pLayer2};
        ResultBase* record = TransToResultSegSpirit(dip->point, dip->point2, layers, 0.0508);
        // DIP pairs are filed for display only. They touch no grade, so they change neither the
        // state nor the score nor the messages.
        fileResult(*context, name, dip->pLayer, kinds[kDip], record);
    }

    // A non-plated hole's record also stands in the component list of its
    // layer; it is graded once, as a non-plated hole.
    const std::unordered_set<const HoleSegDistResult*> nonPlated(lists.npth.begin(), lists.npth.end());
    // One grade for each kind up to kNpth. kDip lies one past the end and must not be passed to
    // fileKind.
    std::vector<KindGrade> grades(5);
    const auto fileKind = [&](const Findings& findings, int kind, const GradeLimits& limits, bool skipNonPlated) {
        for (const HoleSegDistResult* f : findings) {
            // Non-plated holes are recognised by address, so the skip works only because both
            // lists hold the same record object.
            if (!f || (skipNonPlated && nonPlated.count(f))) continue;
            fileSegmentFinding(*context, name, kinds[kind], {f->drlLayer, f->signLayer}, f->fst, f->snd, limits,
                               grades[kind], PassTest::AtOrAboveUp);
        }
    };
    fileKind(lists.npth, kNpth, npth, false);
    fileKind(lists.outerVia, kOuterVia, viaOut, false);
    fileKind(lists.outerPlug, kOuterPlug, plugOut, true);
    fileKind(lists.innerVia, kInnerVia, viaIn, false);
    fileKind(lists.innerPlug, kInnerPlug, plugIn, true);

    state = worstState(grades);
    // The state has to be set before this call, as the summary is made from it.
    Summarize(grades);
    // An error scores 5, a warning 2 and anything lower 0.
    score = state == 3 ? 5 : state == 2 ? 2 : 0;

    // The rows follow the enum up to kNpth, in step with the grades and with the values converted
    // to mil below.
    const std::vector<KindMessageTexts> texts{
        {Translate("Your via to copper (outside) is yellow"), Translate(", via to copper (outside) yellow"),
         Translate("Your via to copper (outside) is red"), Translate(", via to copper (outside) red")},
        {Translate("Your plug to copper (outside) is yellow"), Translate(", plug to copper (outside) yellow"),
         Translate("Your plug to copper (outside) is red"), Translate(", plug to copper (outside) red")},
        {Translate("Your via to copper (inner) is yellow"), Translate(", via to copper (inner) yellow"),
         Translate("Your via to copper (inner) is red"), Translate("via to copper (inner) red")},
        {Translate("Your plug to copper (inner) is yellow"), Translate(", plug to copper (inner) yellow"),
         Translate("Your plug to copper (inner) is red"), Translate(", plug to copper (inner) red")},
        {Translate("Your NPTH to copper is yellow"), Translate(", NPTH to copper yellow"),
         Translate("Your NPTH to copper is red"), Translate(", NPTH to copper red")},
    };
    std::vector<double> values;
    for (const KindGrade& g : grades) values.push_back(mmToMil(g.minimum));
    messages = kindMessages(grades, values, texts);
}

void ZrAuditHoleToLine::Summarize(const std::vector<KindGrade>& grades) {
    const double gmin = std::min({viaOut.gen, plugOut.gen, viaIn.gen, plugIn.gen});
    const double gmax = std::max({viaOut.gen, plugOut.gen, viaIn.gen, plugIn.gen});
    // The summary is made against the largest of the four general limits, so that no kind's own
    // limit lies above the one used.
    applySummary(*this, summarizeMinimum(state, grades, gmax));
    if (compareText == QStringLiteral(">")) {
        // Better than every general limit: shown by the smallest of them.
        resultValue = QStringLiteral(">") + QString::number(mmToMil(gmin), 'g', 6) + QStringLiteral("mil");
        // Text and number both take the smallest general limit: with 0.254 and 0.3 mm the result
        // reads ">10mil" and the number is 0.254.
        resultNumber = static_cast<float>(gmin);
    }
    double m = grades[0].minimum;
    for (const KindGrade& g : grades) m = std::min(m, g.minimum);
    worstKind = 0;
    // The order settles ties: when an inner via and a non-plated hole share the minimum, the inner
    // via is reported. The outer via is not listed because it is the default, kept when no listed
    // kind with a finding has the minimum.
    for (int kind : {kInnerVia, kOuterPlug, kInnerPlug, kNpth}) {
        if (grades[kind].hasFinding() && EqualTo(m, grades[kind].minimum)) {
            worstKind = kind;
            break;
        }
    }
}

void ZrAuditHoleToLine::WriteLogValues(FILE* file) {
    // A null list, which stands for a missing analyser, logs 100 just like an empty one.
    const auto first = [](const Findings* list) {
        return !list || list->empty() ? std::string("100") : auditlog::Fixed3(list->front()->dist);
    };
    const Findings* npthList = drill ? &drill->holeSegNpth : nullptr;
    // Cells follow the headings by position, with the inner lists before the outer ones, the
    // reverse of the enum order.
    auditlog::WriteLines(
        file,
        {"过孔 孔线距 内层", "插件孔 孔线距 内层", "过孔 孔线距 外层", "插件孔，孔线距 外层", "npt count ", "npt min dis  ",
         "time"},
        filePath.toStdString(),
        {first(drill ? &drill->innerHoleSegVia : nullptr), first(drill ? &drill->innerHoleSegPlug : nullptr),
         first(drill ? &drill->outerHoleSegVia : nullptr), first(drill ? &drill->outerHoleSegPlug : nullptr),
         " " + auditlog::Int(npthList ? static_cast<int>(npthList->size()) : 0), first(npthList),
         auditlog::TimeCell(startTick, endTick)});
}
