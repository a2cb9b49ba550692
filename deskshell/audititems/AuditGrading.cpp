/*
 * Turns measured values into graded findings, item summaries and messages. A file...Finding
 * function makes a result record, grades its value against the limits and stores it in the context
 * under item, layer and kind. Grading gathers in a KindGrade that the caller passes by reference,
 * one per kind, so a series of findings leaves the worst state and the smallest value behind. Once
 * the findings are in, the caller reduces the grades to one state and writes a summary into the
 * item. Limits and minimum values are in mm, and mil appears only in text.
 */
#include "deskshell/audititems/AuditGrading.h"

#include <algorithm>

#include "auditcore/framework/ResultBase.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"

// The step of 0.0508 mm equals 2 mil, so a limit of 0.1 mm with factor 2 becomes 0.2016 mm.
double copperAdjusted(double limit, double copperFactor) { return limit + copperFactor * 0.0508; }

double mmToMil(double mm) { return mm * 1000.0 / 25.4; }

// The state only ever gets worse, so findings may come in any order. With up 0.2 and low 0.1, a
// value of 0.15 turns state 1 into 2, and 0.05 goes on to 3. A value equal to up passes only with
// AtOrAboveUp, and one equal to low is not yet an error.
bool gradeFinding(double v, const GradeLimits& limits, KindGrade& grade, PassTest test) {
    bool passed = test == PassTest::AtOrAboveUp ? v >= limits.up : v > limits.up;
    if (!passed && grade.state == 1) grade.state = 2;
    if (grade.state != 3 && v < limits.low) grade.state = 3;
    grade.minimum = std::min(grade.minimum, v);
    return passed;
}

int worstState(const std::vector<KindGrade>& grades) {
    int state = 1;
    for (const KindGrade& grade : grades) state = std::max(state, grade.state);
    return state;
}

AuditSummary summarizeMinimum(int state, const std::vector<KindGrade>& grades, double gen) {
    AuditSummary summary;
    int kind = 0;
    double minimum = std::numeric_limits<double>::infinity();
    for (int i = 0; i < static_cast<int>(grades.size()); ++i) {
        // The strict comparison keeps the first kind on a tie and passes over kinds without
        // findings, whose minimum is still infinity.
        if (grades[i].minimum < minimum) {
            minimum = grades[i].minimum;
            kind = i;
        }
    }
    // State 1 without findings also lands here, because infinity is above gen. With gen 0.2032 the
    // text reads ">8mil", while resultNumber stays in mm.
    if (state == 1 && minimum > gen) {
        summary.resultValue = QStringLiteral(">") + QString::number(mmToMil(gen), 'g', 6) + QStringLiteral("mil");
        summary.compareText = QStringLiteral(">");
        summary.resultNumber = static_cast<float>(gen);
        summary.worstKind = 0;
        return summary;
    }
    summary.resultValue = QString::number(mmToMil(minimum), 'f', 2) + QStringLiteral("mil");
    summary.resultNumber = static_cast<float>(minimum);
    summary.worstKind = kind;
    return summary;
}

void applySummary(ZrAuditItem& item, const AuditSummary& summary) {
    item.resultValue = summary.resultValue;
    item.compareText = summary.compareText;
    item.resultNumber = summary.resultNumber;
    item.worstKind = summary.worstKind;
    item.isLength = false;
}

// Needs at least three grades, as the entries are read without a size check. States 1, 2, 3 give
// kind 2, states 2, 3, 3 give kind 1, and three equal states give kind 0.
int sizeReportedKind(const std::vector<KindGrade>& grades) {
    const int s0 = grades[0].state;
    const int s1 = grades[1].state;
    const int s2 = grades[2].state;
    if (s1 > s0 && s1 >= s2) return 1;
    if (s2 > s0 && s2 >= s1) return 2;
    return 0;
}

// Reads worstKind and state from the item, so both must be set before the call. compareText is
// written only in the ">" case; any resetSummary has to come before worstKind is set, since it
// puts that back to 0.
void applySizeSummary(ZrAuditItem& item, double gen, double smallest, double largest, double ratio) {
    const auto fixed2 = [](double value) { return QString::number(value, 'f', 2); };
    const QString mm = QStringLiteral("mm");
    item.isLength = false;
    if (item.worstKind == 1) {
        item.resultValue = fixed2(largest) + mm;
        item.resultNumber = static_cast<float>(largest);
    } else if (item.worstKind == 2) {
        item.resultValue = fixed2(ratio);
        item.resultNumber = static_cast<float>(ratio);
    } else if (item.state == 1 && gen < smallest) {
        item.resultValue = QStringLiteral(">") + fixed2(gen) + mm;
        item.compareText = QStringLiteral(">");
        item.resultNumber = static_cast<float>(gen);
    } else {
        item.resultValue = fixed2(smallest) + mm;
        item.resultNumber = static_cast<float>(smallest);
    }
}

void resetSummary(ZrAuditItem& item) {
    item.resultValue = QVariant();
    item.compareText.clear();
    item.resultNumber = -1.0f;
    item.isLength = false;
    item.worstKind = 0;
}

// Adds no blanks of its own, so lead and tail must bring them: 5.906 with unit "mil" becomes
// "5.91mil" between the two.
QString composeMessage(const QString& lead, double value, const QString& unit, const QString& tail) {
    return lead + QString::number(value, 'f', 2) + unit + tail;
}

QStringList kindMessages(const std::vector<KindGrade>& grades, const std::vector<double>& values,
                         const std::vector<KindMessageTexts>& texts) {
    QStringList list;
    for (std::size_t i = 0; i < grades.size(); ++i) {
        // A kind without a message still gets an empty entry, so that an index in the list stays
        // the index of the kind.
        if (i >= texts.size() || i >= values.size() || grades[i].state < 2) {
            list.append(QString());
            continue;
        }
        const KindMessageTexts& t = texts[i];
        if (grades[i].state == 2)
            list.append(composeMessage(t.warningLead, values[i], t.unit, t.warningTail));
        else
            list.append(composeMessage(t.errorLead, values[i], t.unit, t.errorTail));
    }
    return list;
}

QString auditLayerName(ZrLayerref* layer) {
    // A null layer gives an empty name, which lets fileResult store records that belong to no
    // layer.
    if (!layer || !layer->GetLayer()) return QString();
    return QString::fromWCharArray(layer->GetLayer()->GetName());
}

ZrLayerref* busiestLayer(const std::vector<ZrLayerref*>& layers) {
    ZrLayerref* busiest = nullptr;
    std::size_t most = 0;
    for (ZrLayerref* layer : layers) {
        const std::size_t features = layer->GetAllEntity().size();
        // With counts 3, 5 and 5 the second layer is returned. The entries themselves must not be
        // null.
        if (features > most) {
            most = features;
            busiest = layer;
        }
    }
    return busiest;
}

void fileResult(ZrAuditContext& context, const QString& itemName, ZrLayerref* layer, const QString& kind,
                ResultBase* record) {
    // Checked before the map is touched, so a null record leaves no trace in the results.
    if (!record) return;
    context.results[itemName][auditLayerName(layer)][kind].push_back(record);
}

namespace {

ZrLayerref* FirstOf(const std::vector<ZrLayerref*>& layers) { return layers.empty() ? nullptr : layers.front(); }

// Grades a made record by its value and files it.
ResultBase* gradeAndFile(ZrAuditContext& context, const QString& itemName, const QString& kind,
                         ResultBase* record, ZrLayerref* layer, const GradeLimits& limits, KindGrade& grade,
                         PassTest test) {
    // Without a record nothing is graded either: state and minimum stay as they were.
    if (!record) return nullptr;
    // overLimit is true when the value passes the up limit, so true marks the good case and false
    // a warning or error.
    record->overLimit = gradeFinding(record->value, limits, grade, test);
    fileResult(context, itemName, layer, kind, record);
    return record;
}

}  // namespace

ResultBase* fileSegmentFinding(ZrAuditContext& context, const QString& itemName, const QString& kind,
                               std::vector<ZrLayerref*> layers, const AcGePoint2d& first,
                               const AcGePoint2d& second, const GradeLimits& limits, KindGrade& grade,
                               PassTest test) {
    // No value is passed in here; the finding is graded by the value the new record already
    // carries.
    ResultBase* record = TransToResultSegSpirit(first, second, layers, 0.0508);
    return gradeAndFile(context, itemName, kind, record, FirstOf(layers), limits, grade, test);
}

ResultBase* fileBoxFinding(ZrAuditContext& context, const QString& itemName, const QString& kind,
                           std::vector<ZrLayerref*> layers, const BoundBox& box, double value,
                           const GradeLimits& limits, KindGrade& grade, PassTest test) {
    ResultBase* record = TransToResultBoxSpirit(box, layers, 0.0508);
    // Must come before gradeAndFile, which reads the value to be graded from the record.
    if (record) record->value = value;
    return gradeAndFile(context, itemName, kind, record, FirstOf(layers), limits, grade, test);
}

ResultBase* fileEntitiesFinding(ZrAuditContext& context, const QString& itemName, const QString& kind,
                                std::vector<ZrLayerref*> layers, const std::vector<ZrEntity*>& entities,
                                double value, const GradeLimits& limits, KindGrade& grade, PassTest test) {
    // Takes no limit argument, unlike the segment and box records; the value is again set before
    // grading.
    ResultBase* record = TransToResultShowEntities(layers, entities);
    if (record) record->value = value;
    return gradeAndFile(context, itemName, kind, record, FirstOf(layers), limits, grade, test);
}
