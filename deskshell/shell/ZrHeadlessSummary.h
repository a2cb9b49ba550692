#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "deskshell/auditwindow/ZrAnalysisItemSol.h"

// What a headless run prints once its items ran: a line per item as the
// result panel shows it (name, result text, grade, limit) and the score.
// Widget-free; lengths in mil, as the panel shows them by default.

// One item of the run: its result summary as the panel receives it and its
// limit text.
struct ZrHeadlessItemLine {
    ZrAnalysisItemSol sol;
    QString limit;  // empty for an item without a general limit
};

// The grade word of an item state: "normal", "warning", "error"; "not run"
// for state 0 (an item that stopped before it graded) and "not analysed"
// for state 4.
QString headlessGradeText(int state);

// The general limits of the rule of item `ruleKey` (the boxes of the rule
// form whose field is "gen" or ends in "_gen", in form order): "8 mil" for a
// single one, else "bga 35.4331 mil, regular 20 mil, ..." named by the
// field's prefix; lengths in mil, ratios as numbers. Empty when the rule has
// none.
QString headlessLimitText(const QString& ruleKey, const QJsonObject& rule);

// The summary: one line per item, name, result text and grade in aligned
// columns, then "(limit ...)" when the item has a limit; and last the line
// "score N".
QStringList headlessSummaryLines(const std::vector<ZrHeadlessItemLine>& items, int score);
