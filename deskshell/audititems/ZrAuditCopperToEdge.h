#pragma once

#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditItem.h"

class AnalyzeSMDDistanceEdge;
class CopperDistanceEdge;
class CopperToBoardResult;
class ZrLayerref;
class ZrStep;
struct SmdEdgeResult;

// "CopperToEdge": how close copper, SMD pads and holes come to the board
// edge, in three kinds. Copper and holes are graded against "up" and "low";
// SMD pads against "SMDToEdge_red_up" and "SMDToEdge_yellow_up" without a
// pass flag. Only the copper search limit "gen" is raised for heavier
// copper. The result is a verdict text.
class ZrAuditCopperToEdge : public ZrAuditItem {
    Q_OBJECT

public:
    using CopperFindings = std::vector<CopperToBoardResult*>;
    using SmdFindings = std::vector<SmdEdgeResult>;

    explicit ZrAuditCopperToEdge(ZrAuditContext* context);
    ~ZrAuditCopperToEdge() override;

    void Run() override;
    int GetScore() override;
    // The first copper finding in mil (100 without one), the hole count and
    // minimum (mm; 100 without a hole finding), the SMD count and minimum
    // (mm), the run time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for the three finding lists; the
    // hole findings' second layer is `holeOutline` when there is one.
    void GradeFindings(const CopperFindings& copper, const SmdFindings& smd, const CopperFindings& holes,
                       ZrLayerref* holeOutline);

    // The step's outline layer-in-step named by its "ptr_Step_profileGko"
    // attribute, when that is still a rout layer (type 5) of the step.
    static ZrLayerref* StepOutlineLayer(ZrStep* step);

    CopperDistanceEdge* copperAnalyser = nullptr;
    double upLimit = 0.0;   // mm, as read
    double lowLimit = 0.0;  // mm, as read
    double genLimit = 0.0;  // mm, after the copper adjustment
    double holeLimit = 0.0;  // mm, as read
    double smdYellowLimit = 0.0;  // mm, as read
    double smdRedLimit = 0.0;     // mm, as read
    AnalyzeSMDDistanceEdge* smdAnalyser = nullptr;
    int holeCount = 0;
    double holeMin = 0.0;  // mm; the largest double after a run without hole findings
    int holeState = 0;
    int smdCount = 0;
    double smdMin = 0.0;  // mm; written only when an SMD finding exists
    int score = 0;

private:
    void ReadLimits();
    KindGrade FileCopper(const CopperFindings& copper, const QString& itemName, const QString& kindName);
    KindGrade FileSmd(const SmdFindings& smd, const QString& itemName, const QString& kindName);
    KindGrade FileHoles(const CopperFindings& holes, ZrLayerref* outline, const QString& itemName,
                        const QString& kindName);
    QStringList Messages(const std::vector<KindGrade>& grades) const;
    QStringList KindNames() const;
};
