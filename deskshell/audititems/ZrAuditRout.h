#pragma once

#include "deskshell/audititems/ZrAuditItem.h"

class ZrLayerref;
class ZrStep;

// "RoutCheck": grades nothing. It lets the routing analysis build the rout
// of the board from its outline and drill layers, plans the tool paths for
// three router bits and reports the number of paths, the rout length and
// the rout length per square metre of the board's outline box.
class ZrAuditRout : public ZrAuditItem {
    Q_OBJECT

public:
    explicit ZrAuditRout(ZrAuditContext* context);

    void Run() override;
    // Always 0: the rout figures cost no points.
    int GetScore() override;
    // No value cells: the record line holds the input path alone.
    void WriteLogValues(FILE* file) override;

    // The bit diameter of a rule field, mm: a value within 1e-8 of 0 (an
    // absent field too) gives the default.
    static double BitDiameter(const QJsonObject& rule, const char* field, double fallback);
    // The rout frame of the step: the job's layer "set", else the layer in
    // step the outline finder stored in the step's "ptr_Step_profileGko",
    // when it still belongs to the step; null otherwise.
    static ZrLayerref* FrameLayer(ZrStep* step);
    // The drill layer in step holding the most features (the first of equal
    // ones); a layer without features is never taken.
    static ZrLayerref* BusiestDrillLayer(ZrStep* step);

    double firstBit = 0.0;   // mm
    double secondBit = 0.0;  // mm
    double thirdBit = 0.0;   // mm
    // The figures of the last run: tool paths, rout length (m) and rout
    // length per square metre of the outline box.
    int toolPathCount = 0;
    double routLength = 0.0;
    double routLengthPerSquareMetre = 0.0;
    // The layers the run made (both left hidden in the step), or null.
    ZrLayerref* dataLayer = nullptr;
    ZrLayerref* toolPathLayer = nullptr;

private:
    // Plans the tool paths of the rout data layer and sets the figures and
    // texts.
    void PlanToolPaths(ZrStep* step);
};
