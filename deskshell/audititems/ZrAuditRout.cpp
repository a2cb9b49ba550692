/*
 * Plans the rout of a board and reports its figures without grading them. Run reads three bit
 * diameters from the rule, finds the frame layer and the drill layer and passes both to the
 * routing analysis. The data layer this produces is the input of PlanToolPaths, which creates the
 * tool paths, hides both new layers and fills the figures and texts.
 */
#include "deskshell/audititems/ZrAuditRout.h"

#include <cmath>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/outline/RoutingAnalyze.h"
#include "auditcore/outline/RoutingToolPath.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

ZrAuditRout::ZrAuditRout(ZrAuditContext* context) : ZrAuditItem(context) {}

int ZrAuditRout::GetScore() {
    return 0;
}

// A field that holds no JSON number, such as the string "1.6", also reads as 0 and gives the
// fallback.
double ZrAuditRout::BitDiameter(const QJsonObject& rule, const char* field, double fallback) {
    const double value = rule.value(QLatin1String(field)).toDouble(0);
    return std::fabs(value) <= 1e-8 ? fallback : value;
}

ZrLayerref* ZrAuditRout::FrameLayer(ZrStep* step) {
    ZrJob* job = step->GetJob();
    if (job) {
        // Once the job has a layer "set", its layer in step is the final answer and the stored
        // attribute is not consulted.
        if (ZrLayer* set = job->GetLayer(L"set")) return step->GetLayerrefByLayer(set);
    }
    Attribute* table = step->GetObjectAttribute();
    _variant_t value;
    if (!table || !table->GetValue("ptr_Step_profileGko", value)) return nullptr;
    // Only a layer in step that is still the step's is followed.
    ZrLayerref* stored = value.GetPointerAs<ZrLayerref>();
    // The stored pointer is only compared, never followed, so one left over from a removed layer
    // gives null instead of an access to freed memory.
    for (ZrLayerref* layer : step->GetAllLayerref())
        if (layer == stored) return layer;
    return nullptr;
}

ZrLayerref* ZrAuditRout::BusiestDrillLayer(ZrStep* step) {
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    return busiestLayer(layers.vecDrill);
}

void ZrAuditRout::Run() {
    // The bits are read before the context is checked, so they are set even when the run ends at
    // once.
    firstBit = BitDiameter(rule, "first_knife", 1.6);
    secondBit = BitDiameter(rule, "second_knife", 1.0);
    thirdBit = BitDiameter(rule, "third_knife", 0.8);
    if (!context) return;
    const QString name = GetName();
    context->kinds[name] = QStringList{name};
    ZrStep* step = context->step;
    if (!step || !step->GetJob()) return;

    RoutingAnalyze routing;
    ZrLayerref* frame = FrameLayer(step);
    routing.routLayer = frame;
    routing.drillLayer = BusiestDrillLayer(step);
    routing.silent = true;
    // The run's history takes its own earlier layers back before it starts:
    // whatever bears their names now is kept.
    routing.earlierOutput = EarlierOutput::Keep;
    // Without a frame the analysis is skipped, yet the state still becomes 1, as this item has
    // nothing to grade.
    if (frame) routing.StartAnalyze();
    state = 1;
    // The analysis names the data layer it made; other layers whose names
    // happen to end in "data" are the user's and play no part.
    dataLayer = routing.dataLayer;
    if (dataLayer) PlanToolPaths(step);
}

// Needs a non-null dataLayer, which Run checks before the call. The planner is local, so the
// figures and the layer pointer are copied out before it goes.
void ZrAuditRout::PlanToolPaths(ZrStep* step) {
    RoutingToolPath planner;
    planner.routLayerref = dataLayer;
    planner.earlierOutput = EarlierOutput::Keep;
    planner.firstToolDiameter = firstBit;
    planner.secondToolDiameter = secondBit;
    planner.thirdToolDiameter = thirdBit;
    planner.CreateToolPath();
    const bool measured = planner.TempWriteLog();
    toolPathLayer = planner.toolPathLayerref;
    // Both layers are hidden before the measured check, so they are also hidden when no figures
    // could be made.
    if (toolPathLayer) step->SetShowLayerref(toolPathLayer, false);
    step->SetShowLayerref(dataLayer, false);
    isLength = false;

    // The figures are set to zero so that those of an earlier run do not remain beside the new
    // text.
    if (!measured) {
        // No closed outline loop: no figures to show.
        toolPathCount = 0;
        routLength = 0.0;
        routLengthPerSquareMetre = 0.0;
        resultText = Translate("No closed board outline was found, so no rout could be planned.");
        return;
    }
    toolPathCount = static_cast<int>(planner.toolPaths.size());
    routLength = planner.routTravel;
    routLengthPerSquareMetre = planner.routTravelPerSquareMetre;
    // The compare text keeps up to six significant digits while the result text rounds to two
    // decimals: 12.34567 appears as 12.3457 here and as 12.35 below.
    compareText = QString::number(routLengthPerSquareMetre, 'g', 6) + Translate("m/square meter");
    resultText = Translate("Your Rout check parameters as follows,Note that Gaong length may affect manufacturing "
                           "cost\nRout Count:%1\nRout Len:%2 m\nUnit Rout:%3 m/square meter\n")
                     .arg(QString::number(toolPathCount), 0, QLatin1Char(' '))
                     .arg(QString::number(routLength, 'f', 2), 0, QLatin1Char(' '))
                     .arg(QString::number(routLengthPerSquareMetre, 'f', 2), 0, QLatin1Char(' '));
}

void ZrAuditRout::WriteLogValues(FILE* file) {
    auditlog::WriteLines(file, {}, filePath.toStdString(), {});
}
