#pragma once

#include <vector>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/ZrAuditHoleItem.h"

struct HoleHoleDistResult;

// "HoleToHole": the edge distance between neighbouring holes, in three
// kinds: vias of one net (an error unless wider than "sameNetVia"), vias of
// different nets ("difNetVia_up"/"_low") and pairs with a component hole
// ("plugNet_up"/"_low", raised for heavier copper). A finding passes at
// v >= up.
class ZrAuditHoleToHole : public ZrAuditHoleItem {
    Q_OBJECT

public:
    using Pairs = std::vector<HoleHoleDistResult*>;

    explicit ZrAuditHoleToHole(ZrAuditContext* context);
    ~ZrAuditHoleToHole() override;

    void Run() override;
    int GetScore() override;
    // The first distance of the analyser's same-net via, different-net via
    // and component pair lists (mm, 100 each when a list is empty), the run
    // time.
    void WriteLogValues(FILE* file) override;

    // The grading and filing step of Run for the three pair lists in kind
    // order; sets the state, the summary, the score and the messages.
    void GradePairs(const Pairs& sameNet, const Pairs& difNet, const Pairs& plug);

    // The inner signal layers a pair record of a spanned drill layer is
    // shown on: those whose name ends in the number of the layer the span
    // starts at (so a span from 2 matches "l2", not "l12").
    static std::vector<ZrLayerref*> MatchingInnerLayers(ZrLayerref* drill, const std::vector<ZrLayerref*>& inner);

    double sameNetLimit = 0.0;  // mm, as read
    double difNetUp = 0.0;      // mm, as read
    double difNetLow = 0.0;     // mm, as read
    GradeLimits plugLimits;     // mm, copper-adjusted (gen is the item's "gen")
    int score = 0;

private:
    void ReadLimits();
    QStringList KindNames() const;
    // Files and grades one kind's pairs; same-net pairs have no warning band.
    void FilePairs(const Pairs& pairs, const QString& kind, const GradeLimits& limits, bool sameNet,
                   KindGrade& grade);
    // The layers of a pair record: the drill layer, then its matching inner
    // layers or, without one, the outer layer.
    std::vector<ZrLayerref*> PairLayers(ZrLayerref* drill) const;
    void Summarize(const std::vector<KindGrade>& grades);

    std::vector<ZrLayerref*> innerLayers;  // of the step, during a grading
    ZrLayerref* outerLayer = nullptr;
};
