#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"

struct ResultBase;
class ZrAuditContext;
class ZrAuditItem;
class ZrEntity;
class ZrLayerref;

// The grading conventions the audit items share. Every helper takes plain
// values, so grading is the same in every item and testable from tables.

// A limit raised for heavier copper: limit + copperFactor x 0.0508 mm.
double copperAdjusted(double limit, double copperFactor);

// mm to mil.
double mmToMil(double mm);

// When a finding passes its up limit.
enum class PassTest {
    AboveUp,      // v > up' (the usual rule)
    AtOrAboveUp,  // v >= up'
};

// The three limits of one result kind, after the copper adjustment.
struct GradeLimits {
    double gen = 0.0;
    double up = 0.0;
    double low = 0.0;
};

// The grade of one result kind: its state (1 normal, 2 warning, 3 error)
// and its smallest value.
struct KindGrade {
    int state = 1;
    double minimum = std::numeric_limits<double>::infinity();
    bool hasFinding() const { return minimum != std::numeric_limits<double>::infinity(); }
};

// Grades a finding of value v (mm) in two steps: v passing the up limit
// gives the pass flag (the result), else the kind state becomes 2 if it was 1;
// then, while the kind state is not 3, v < low makes it 3. Keeps the minimum.
bool gradeFinding(double v, const GradeLimits& limits, KindGrade& grade, PassTest test = PassTest::AboveUp);

// The largest of the kind states (1 without kinds).
int worstState(const std::vector<KindGrade>& grades);

// The summary of a graded item.
struct AuditSummary {
    QVariant resultValue;
    QString compareText;
    float resultNumber = -1.0f;
    int worstKind = 0;
};

// State 1 with the smallest value above gen: ">" + gen in mil ('g', 6) +
// "mil", compare text ">", number gen, kind 0. Otherwise the smallest value in
// mil ('f', 2) + "mil", its number in mm and the first kind holding it.
AuditSummary summarizeMinimum(int state, const std::vector<KindGrade>& grades, double gen);
// The reported kind of a size item with three kinds (too small, too large,
// ratio): the larger state wins, kind 0 on a tie with it, and kind 1 on a
// tie between kinds 1 and 2.
int sizeReportedKind(const std::vector<KindGrade>& grades);
// The summary of such an item by its `worstKind` (isLength false, numbers
// 'f' 2): kind 1 the largest size in mm, kind 2 the ratio without a unit,
// kind 0 ">" + gen + "mm" for state 1 with gen below the smallest size,
// else the smallest size in mm.
void applySizeSummary(ZrAuditItem& item, double gen, double smallest, double largest, double ratio);
// Writes a summary into the item (and clears `isLength`).
void applySummary(ZrAuditItem& item, const AuditSummary& summary);
// Puts the summary members back to their construction values, so that a
// grading that sets only some of them starts from a clean summary.
void resetSummary(ZrAuditItem& item);

// The texts of one kind's message: lead-in, value 'f' 2, unit, tail.
struct KindMessageTexts {
    QString warningLead;
    QString warningTail;
    QString errorLead;
    QString errorTail;
    QString unit = QStringLiteral("mil");
};

// lead + value 'f' 2 + unit + tail.
QString composeMessage(const QString& lead, double value, const QString& unit, const QString& tail);
// One message per kind: the warning text for state 2, the error text for
// state 3, else empty. `values` are the values shown (in the texts' unit).
QStringList kindMessages(const std::vector<KindGrade>& grades, const std::vector<double>& values,
                         const std::vector<KindMessageTexts>& texts);

// The result-map key of a layer-in-step: its layer's name.
QString auditLayerName(ZrLayerref* layer);
// The layer holding the most features, the first of equal ones; a layer
// without features is never taken (null then).
ZrLayerref* busiestLayer(const std::vector<ZrLayerref*>& layers);
// Files a record under item name -> layer name -> kind name. The context owns
// it from then on; a null record is ignored.
void fileResult(ZrAuditContext& context, const QString& itemName, ZrLayerref* layer, const QString& kind,
                ResultBase* record);

// A finding between two points: a segment record (limit 0.0508) over the
// layers, graded and filed under the first layer. Returns the record.
ResultBase* fileSegmentFinding(ZrAuditContext& context, const QString& itemName, const QString& kind,
                               std::vector<ZrLayerref*> layers, const AcGePoint2d& first,
                               const AcGePoint2d& second, const GradeLimits& limits, KindGrade& grade,
                               PassTest test = PassTest::AboveUp);
// A finding of an area: a box record (limit 0.0508) with the given value.
ResultBase* fileBoxFinding(ZrAuditContext& context, const QString& itemName, const QString& kind,
                           std::vector<ZrLayerref*> layers, const BoundBox& box, double value,
                           const GradeLimits& limits, KindGrade& grade, PassTest test = PassTest::AboveUp);
// A finding of features: an entities record with the given value.
ResultBase* fileEntitiesFinding(ZrAuditContext& context, const QString& itemName, const QString& kind,
                                std::vector<ZrLayerref*> layers, const std::vector<ZrEntity*>& entities,
                                double value, const GradeLimits& limits, KindGrade& grade,
                                PassTest test = PassTest::AboveUp);
