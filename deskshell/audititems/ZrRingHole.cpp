// The hole analyser's header comes before any Qt header: its members named
// "slots" would otherwise meet Qt's keyword macro.
#include "auditcore/drillmask/DrillAnalyze.h"

#include "deskshell/audititems/ZrRingHole.h"

#include <algorithm>

#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditLog.h"

ZrRingHole::ZrRingHole(ZrAuditContext* context) : ZrAuditHoleItem(context) {}

ZrRingHole::~ZrRingHole() = default;

int ZrRingHole::GetScore() {
    return score;
}

QStringList ZrRingHole::KindNames() const {
    return {Translate("Via Ring Hole"), Translate("Pth Ring Hole")};
}

void ZrRingHole::ReadLimits() {
    viaLimits = ReadGradeLimits(QStringLiteral("via_ringhole_"), true);
    plugLimits = ReadGradeLimits(QStringLiteral("plug_ringhole_"), true);
}

void ZrRingHole::Run() {
    if (!context || !drill) return;
    // Both kinds are registered before the analysis, so they are known even when no ring is found.
    context->kinds[GetName()] = KindNames();
    ReadLimits();
    PrepareDrillTables();
    // The analyser lists only rings narrower than its ring limit; every ring
    // up to the widest warning limit must be listed to be graded.
    drill->ringLimit = std::max(viaLimits.up, plugLimits.up);
    // Reads ringLimit, so the limit must be set first. With up limits of 0.15 for vias and 0.25
    // for component holes, a via ring of 0.2 is listed too; grading it against viaLimits in
    // FileRings keeps it from being judged by the wider limit.
    drill->startAnalyzeRingHole();
    GradeRings(drill->pthRing, drill->viaRing);
}

// Null entries are skipped. The one grade object is handed to every call for the list, so the
// kind's state and minimum build up over all its rings and are ready for GradeRings.
void ZrRingHole::FileRings(const Rings& rings, const QString& kind, const GradeLimits& limits, KindGrade& grade) {
    const QString name = GetName();
    for (const HoleSegDistResult* ring : rings) {
        if (!ring) continue;
        fileSegmentFinding(*context, name, kind, {ring->drlLayer, ring->signLayer}, ring->fst, ring->snd, limits,
                           grade);
    }
}

void ZrRingHole::GradeRings(const Rings& componentRings, const Rings& viaRings) {
    const QStringList kinds = KindNames();
    KindGrade via;
    KindGrade plug;
    // The indexes follow KindNames: 0 is the via kind, 1 the component-hole kind. Reordering that
    // list would file rings under the wrong kind.
    FileRings(componentRings, kinds[1], plugLimits, plug);
    FileRings(viaRings, kinds[0], viaLimits, via);

    const QString mil = QStringLiteral("mil");
    // The entries stand in the order via, plug, the same as the grades and minimums passed to
    // kindMessages below; all three must change together.
    const std::vector<KindMessageTexts> texts{
        {Translate("Your minimum through hole ring is "),
         mil + Translate(", which will affect the reliability of the product. It is recommended that the minimum "
                         "through hole ring be >= 5 mil"),
         Translate("Your through hole ring is"),
         Translate(",which will affect production efficiency and electrical reliability. It is suggested that the "
                   "minimum ring of through hole ring is >= 5 mil"),
         QString()},
        {Translate("Your minimum plug-in hole welding ring is "),
         mil + Translate(", which will affect the reliability of the product. It is recommended that the minimum "
                         "plug-in hole welding ring be >= 8 mil"),
         Translate("Your plug-in hole welding ring is"),
         Translate(",which will affect production efficiency and electrical reliability. It is suggested that the "
                   "minimum ring of plug-in hole welding ring is >= 8 mil"),
         QString()},
    };
    // The minimums are graded in mm but shown before the text "mil", hence the conversion: 0.127
    // mm reads as 5 mil.
    messages = kindMessages({via, plug}, {mmToMil(via.minimum), mmToMil(plug.minimum)}, texts);

    state = worstState({via, plug});
    const bool has = state != 1;
    resultValue = has ? Translate("Has") : Translate("None");
    compareText = resultValue.toString();
    resultText = has ? Translate("There are Ring holes") : QString();
}

void ZrRingHole::WriteLogValues(FILE* file) {
    // Takes the front entry without searching for the smallest, and writes dist as stored, without
    // the mil conversion of the messages. A null list, passed when there is no analyser, is
    // handled like an empty one, so the record keeps its cell count.
    const auto first = [](const Rings* rings) {
        return !rings || rings->empty() ? std::string("100") : auditlog::Fixed3(rings->front()->dist);
    };
    auditlog::WriteLines(file, {"pth ring hole", "via ring hole", "time"}, filePath.toStdString(),
                         {first(drill ? &drill->pthRing : nullptr), first(drill ? &drill->viaRing : nullptr),
                          auditlog::TimeCell(startTick, endTick)});
}
