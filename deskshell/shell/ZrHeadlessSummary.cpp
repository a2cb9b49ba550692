/*
 * Turns the outcome of a headless run into plain text lines. headlessLimitText picks an item's
 * general limits out of its rule by walking the rule form's field table, and headlessSummaryLines
 * later sets that text beside the name, result and grade. The functions keep no state, so the
 * caller collects the item lines and the score and passes them in together.
 */
#include "deskshell/shell/ZrHeadlessSummary.h"

#include <algorithm>

#include "deskshell/auditrules/ZrRuleFormFields.h"
#include "deskshell/auditwindow/AuditValueText.h"

namespace {

// A general limit field and the kind name it belongs to ("" for "gen").
bool IsGeneralLimit(const QString& field, QString* kind) {
    if (field == QLatin1String("gen")) {
        kind->clear();
        return true;
    }
    if (!field.endsWith(QLatin1String("_gen"))) return false;
    *kind = field.left(field.size() - 4);
    return true;
}

QString LimitValueText(double value, ZrRuleFieldKind kind) {
    // A ratio has no unit and is printed with up to six significant digits, so 0.123456789 becomes
    // 0.123457.
    if (kind == ZrRuleFieldKind::Ratio) return QString::number(value, 'g', 6);
    return auditValueText(QString(), static_cast<float>(value), true);
}

// What the panel shows as the item's value, in mil.
QString ResultText(const ZrAnalysisItemSol& sol) {
    if (sol.isLength) return auditLengthText(sol.result.toDouble(), false);
    return auditValueText(sol.valuePrefix, sol.value, true);
}

int MaxWidth(const QStringList& texts) {
    int width = 0;
    for (const QString& t : texts) width = std::max(width, static_cast<int>(t.size()));
    return width;
}

}  // namespace

QString headlessGradeText(int state) {
    switch (state) {
        case ZrAnalysisItemSol::kNormal:
            return QStringLiteral("normal");
        case ZrAnalysisItemSol::kWarning:
            return QStringLiteral("warning");
        case ZrAnalysisItemSol::kError:
            return QStringLiteral("error");
        case ZrAnalysisItemSol::kNotRun:
            return QStringLiteral("not run");
        // Every state outside the four named ones ends here, not just 4.
        default:
            return QStringLiteral("not analysed");
    }
}

QString headlessLimitText(const QString& ruleKey, const QJsonObject& rule) {
    QStringList named;
    QStringList plain;
    for (const ZrRuleField& f : zrRuleFields()) {
        QString kind;
        const QString field = QLatin1String(f.field);
        if (ruleKey != QLatin1String(f.item) || !IsGeneralLimit(field, &kind)) continue;
        const QJsonValue value = rule.value(field);
        // A limit that is absent from the rule, or stored as something other than a number, is
        // left out instead of being shown as 0.
        if (!value.isDouble()) continue;
        const QString text = LimitValueText(value.toDouble(), f.kind);
        plain << text;
        named << (kind.isEmpty() ? text : kind + QLatin1Char(' ') + text);
    }
    // The kind is dropped when only one limit was found: "bga_gen" alone gives "8 mil", while a
    // second field gives "bga 8 mil, regular 20 mil". With no limit the join yields an empty
    // string.
    return plain.size() == 1 ? plain.front() : named.join(QStringLiteral(", "));
}

QStringList headlessSummaryLines(const std::vector<ZrHeadlessItemLine>& items, int score) {
    QStringList names;
    QStringList results;
    for (const ZrHeadlessItemLine& item : items) {
        names << item.sol.name;
        results << (item.sol.state == 4 ? QStringLiteral("No analysis") : ResultText(item.sol));
    }
    // The widths must be known before the first line is built, hence the separate pass above.
    // Names of 5 and 7 characters give a column of 9, so the longest still has two spaces after
    // it.
    const int nameWidth = MaxWidth(names) + 2;
    const int resultWidth = MaxWidth(results) + 2;
    QStringList lines;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int at = static_cast<int>(i);
        QString line = names[at].leftJustified(nameWidth) + results[at].leftJustified(resultWidth) +
                       headlessGradeText(items[i].sol.state);
        const QString& limit = items[i].limit;
        // A comma in the text means that several limits were joined, which selects the plural
        // word.
        if (!limit.isEmpty())
            line += (limit.contains(QLatin1Char(',')) ? QStringLiteral(" (limits ") : QStringLiteral(" (limit ")) +
                    limit + QLatin1Char(')');
        lines << line;
    }
    lines << QStringLiteral("score %1").arg(score);
    return lines;
}
