#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "deskshell/audititems/ZrAuditItem.h"

class MaskCheck;
class SoldMaskCheck;
struct MaskPadMissResult;
struct ResultBase;

// "MaskCheck": the solder-mask layers of the work step. Paste pads and holes
// without a mask opening are errors; the smallest mask coverage over tracks,
// bridge space and missing bridge of each kind are graded against a red and
// a yellow bound of the rule (no copper adjustment). The score adds the
// points of every kind; the result is a text, not a number.
class ZrAuditMaskCheck : public ZrAuditItem {
    Q_OBJECT

public:
    // The checker's result map: wide-text key -> records.
    using CheckerResults = std::map<std::wstring, std::vector<ResultBase*>>;
    // The entries of the checker's map the log writes, in log order; the
    // last five are the checker kinds 1 to 5.
    static const std::array<const wchar_t*, 6> kLogKeys;

    explicit ZrAuditMaskCheck(ZrAuditContext* context);
    ~ZrAuditMaskCheck() override;

    void Run() override;
    int GetScore() override;
    // Per entry of kLogKeys its record count and the value of its first
    // record in mil (100 without one), as the run left them; the run time.
    void WriteLogValues(FILE* file) override;

    // The checker set up for the audit: coverage only, with the rule's
    // yellow bounds as its limits, on the context's step.
    void ConfigureChecker();
    // The grading and filing step of Run. Files a box record per missing
    // opening and every checker record of the five kinds, grades the kinds'
    // smallest values, and sets state, score, messages and result texts.
    // The filed records are taken out of `results` (the context owns them
    // from then on), after their counts and first values were kept for the
    // log.
    void GradeFindings(const std::vector<MaskPadMissResult*>& missing, CheckerResults& results);

    MaskCheck* openingAnalyser = nullptr;
    SoldMaskCheck* checker = nullptr;
    int score = 0;
    // Counts and first values (mm) of the kLogKeys entries of the last run.
    std::array<int, 6> logCounts{};
    std::array<double, 6> logFirstValues{};

private:
    QStringList KindNames() const;
    // Kind k (1 to 5): files its records, and returns the band it adds (0,
    // 2 or 3) with its message and points.
    int GradeCheckerKind(int kind, std::vector<ResultBase*>& records);
    void KeepLogCells(CheckerResults& results);
};
