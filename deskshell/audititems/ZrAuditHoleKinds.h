#pragma once

#include <memory>
#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditHoleItem.h"

struct DrlTable;
struct HalfHoleGroup;
class SquareHoleCheck;
class ZrBlindDrlDistanceCheck;
struct ResultBase;

// "SpecialHole": holes that need special processes: half (castellated)
// holes, blind and buried vias, the spacing of blind and buried holes, laser
// holes and layers of square or rectangular holes. The item reports whether
// they exist; its limits are used as read.
class ZrAuditSpecialHole : public ZrAuditHoleItem {
    Q_OBJECT

public:
    explicit ZrAuditSpecialHole(ZrAuditContext* context);
    ~ZrAuditSpecialHole() override;

    void Run() override;
    // 1 for a finished run, 0 for an interrupted one.
    int GetScore() override;
    // The size of the first half-hole group (100 without one), the
    // blind-spacing count and smallest spacing, the number of square-hole
    // layers, the run time.
    void WriteLogValues(FILE* file) override;

    // The blind-spacing step of Run for the records and smallest spacing of
    // a finished spacing check: files the records (the context owns them
    // then) and grades the kind.
    void GradeBlindSpacing(const std::vector<ResultBase*>& records, double smallest, KindGrade& grade);
    // The texts of the blind-spacing kind: its message for the state, with
    // the spacing in mil.
    QString BlindSpacingMessage(int kindState, double spacingMm) const;

    // Half holes: a warning each (passing above "halfhole_gen"), an error
    // below "halfhole"; shown with the outline layer when there is one.
    void GradeHalfHoles(const std::vector<HalfHoleGroup*>& groups, ZrLayerref* outline, KindGrade& grade);
    // Blind or laser holes (kind 1 or 3): a warning each, an error above
    // "blindhole".
    void GradeDrlTables(const std::vector<DrlTable*>& tables, int kind, KindGrade& grade);
    // The state, messages and summary from the five kind grades.
    void Finish(const std::vector<KindGrade>& grades);

    double halfHoleLimit = 0.0;  // "halfhole", mm
    double halfHoleGen = 0.0;    // "halfhole_gen", mm
    double blindHoleLimit = 0.0;  // "blindhole", mm
    GradeLimits blindDistance;   // "blind_distance_gen", "_up", "_low", mm
    int blindDistanceCount = 0;
    double smallestBlindDistance = 0.0;  // mm
    std::unique_ptr<SquareHoleCheck> squareCheck;
    // The states of the five kinds (half, blind, blind spacing, laser,
    // square) of the last finished run; empty before one and after an
    // interrupted one.
    std::vector<int> kindStates;
    // Whether the last finished run found half holes or blind and buried
    // vias (their kind above state 1), which the order prices.
    bool FoundHalfHoles() const;
    bool FoundBlindHoles() const;

private:
    void ReadLimits();
    QStringList KindNames() const;
    void GradeSquareHoles(KindGrade& grade);
    bool interrupted = false;
};
