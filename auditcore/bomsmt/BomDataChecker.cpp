/*
 * Checks each BOM row by reading the same facts from up to five sources, two part numbers, the
 * value column and two descriptions, and comparing them pairwise. CheckAllRows fetches the rows
 * from the owner and runs CheckRow on each, which fills a BomRowReading, summarises it and then
 * runs the checks that are switched on. Findings gather as bits in the row's flags, with
 * explaining texts under the same bit in messages. The reading and its summaries must be complete
 * before the comparisons, since the messages are copied from the summaries.
 */
#include "auditcore/bomsmt/BomDataChecker.h"

#include "auditcore/bomsmt/ComponentText.h"
#include "auditcore/bomsmt/DesignatorList.h"
#include "auditcore/bomsmt/FileEditOperate.h"
#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

using Reading = BomRowReading;

// The bit of a source in the disagreement mask; the reference has none.
constexpr int kSourceBit[Reading::kSourceCount] = {0x2, 0x4, 0, 0x8, 0x10};

// The ten pairs, in the order they are compared.
constexpr int kPairs[10][2] = {
    {Reading::kPart1, Reading::kPart2},     {Reading::kPart1, Reading::kReference}, {Reading::kPart1, Reading::kDesc1},
    {Reading::kPart1, Reading::kDesc2},     {Reading::kPart2, Reading::kReference}, {Reading::kPart2, Reading::kDesc1},
    {Reading::kPart2, Reading::kDesc2},     {Reading::kReference, Reading::kDesc1},
    {Reading::kReference, Reading::kDesc2}, {Reading::kDesc1, Reading::kDesc2},
};

// The text's first bytes up to the limit, backed up to a UTF-8 character start.
std::string Utf8Prefix(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[n] is the first byte left out; if it is a continuation byte, the cut lies inside a
    // character and moves back to that character's lead byte.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

std::size_t Utf8Length(const std::string& text) {
    std::size_t count = 0;
    // Every byte except a UTF-8 continuation byte counts, so a three-byte Chinese character adds
    // 1, not 3.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

bool ItemOn(const std::map<int, int>& items, int code) { return GetCheckItemState(code, items) != 0; }

const PackageMatcher& TableMatcher() {
    // Built on the first call and shared by later ones, so callers may keep the reference.
    static const PackageMatcher matcher = [](const std::string& text, std::string& name) {
        return SmtPackageInfoParser::GetInstance()->GetPackageInfo(text, name);
    };
    return matcher;
}

// The values of a passive part's text by its kind.
void ReadValue(ComponentKind kind, const std::string& text, std::string& value) {
    if (kind == kComponentCapacitor) ParseCapacitance(text, value);
    if (kind == kComponentResistor) ParseResistance(text, true, value);
    if (kind == kComponentInductor) ParseInductance(text, value);
}

bool IsPassive(ComponentKind kind) {
    return kind == kComponentCapacitor || kind == kComponentResistor || kind == kComponentInductor;
}

// The disagreement mask of one comparison; -1 when every pair was neutral.
template <typename Compare>
int CompareSources(const std::string (&sides)[Reading::kSourceCount], Compare compare) {
    // Kept apart from the mask so that "nothing to compare" (-1) differs from "compared and equal"
    // (0).
    bool compared = false;
    int mask = 0;
    for (const auto& pair : kPairs) {
        const int outcome = compare(sides[pair[0]], sides[pair[1]]);
        if (outcome != 0) compared = true;
        // Both sides of a disagreeing pair are marked, but the reference adds no bit: part 1
        // against the reference gives 0x2, description 1 against description 2 gives 0x8 | 0x10 =
        // 0x18.
        if (outcome < 0) mask |= kSourceBit[pair[0]] | kSourceBit[pair[1]];
    }
    return compared ? mask : -1;
}

}  // namespace

int GetCheckItemState(int code, const std::map<int, int>& items) {
    const auto found = items.find(code);
    return found == items.end() ? 0 : found->second;
}

bool BomDataChecker::CheckAllRows(const std::map<int, int>& items) {
    results.clear();
    std::vector<STUBOMINFO> rows;
    if (owner) {
        int unused = 0;
        owner->TransDataToBomData(rows, unused);
    }
    // Without an owner the list is still empty here, so the loop below can use owner unchecked.
    if (rows.empty()) return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Asked before each row; a stop drops the rows already done, so a partial list is not left
        // behind.
        if (owner->GetStopStatus()) {
            results.clear();
            return false;
        }
        STUBOMCHECKRESULT result;
        try {
            // rows[i] is a reference into rows, so the vector must not grow or shrink during the
            // call.
            CheckRow(rows, static_cast<int>(i), rows[i], result, items);
        } catch (...) {
            // A row that fails (allocation, a parser, the lookup callback)
            // stays unchecked; the other rows go on.
            result = STUBOMCHECKRESULT();
        }
        // Pushed for a failed row too, which keeps result i at row i; its flags of 0 mark it as
        // unchecked.
        results.push_back(std::move(result));
        owner->RefreshProgress(1, 0, static_cast<double>(i + 1) / static_cast<double>(rows.size()) * 100.0);
    }
    return true;
}

void BomDataChecker::ReadSources(const STUBOMINFO& row, ComponentKind kind, const std::map<int, int>& items,
                                 STUBOMCHECKRESULT& result, BomRowReading& reading) {
    const std::string* texts[] = {&row.value, &row.description1, &row.description2};
    const Reading::Source sources[] = {Reading::kReference, Reading::kDesc1, Reading::kDesc2};
    for (int i = 0; i < 3; ++i) ReadValue(kind, *texts[i], reading.value[sources[i]]);
    const int materialItem = GetCheckItemState(kCheckMaterialCode, items);
    if (IsPassive(kind)) {
        for (int i = 0; i < 3; ++i) {
            ParseTolerance(*texts[i], reading.tolerance[sources[i]]);
            ParseVoltage(*texts[i], reading.voltage[sources[i]]);
        }
        // A quantity of -1 means the cell holds no plain number; the part numbers of such a row
        // are not looked up.
        if ((!row.partNumber1.empty() || !row.partNumber2.empty()) && row.quantity >= 0) {
            const std::string* parts[] = {&row.partNumber1, &row.partNumber2};
            for (int p = 0; p < 2; ++p) {
                // p serves as the source index too, which relies on kPart1 being 0 and kPart2
                // being 1.
                CheckMaterialCode(kind, reading.package[p], reading.value[p], reading.voltage[p], reading.tolerance[p],
                                  materialItem, result.flags, result.foundByMaterialCode, false, *parts[p]);
            }
        }
    }
    reading.package[Reading::kDesc1] = FindPackageName(row.description1);
    reading.package[Reading::kDesc2] = FindPackageName(row.description2);
    const int ref = Reading::kReference;
    // A value column that gave no value, voltage or tolerance may hold a part number, so it is
    // looked up as one if it has at least 6 characters. Characters are counted, not bytes, so two
    // Chinese characters do not qualify. The case size found goes to a scratch string, because the
    // reference package comes from the footprint.
    if (reading.value[ref].empty() && reading.voltage[ref].empty() && reading.tolerance[ref].empty() &&
        Utf8Length(row.value) >= 6) {
        std::string unusedCase;
        CheckMaterialCode(kind, unusedCase, reading.value[ref], reading.voltage[ref], reading.tolerance[ref],
                          materialItem, result.flags, result.foundByMaterialCode, true, row.value);
    }
    // A value that equals the package of its own source is the package.
    for (int source : {Reading::kReference, Reading::kDesc1, Reading::kDesc2}) {
        // With 0603 as both value and package the value is emptied, which makes it neutral in
        // CheckSpecification. The reference package must already be set by CheckRow for this test.
        if (reading.value[source] == reading.package[source]) reading.value[source].clear();
    }
}

void BomDataChecker::Summarise(const STUBOMINFO& row, BomRowReading& reading) const {
    const std::string* parts[] = {&row.partNumber1, &row.partNumber2};
    for (int p = 0; p < 2; ++p) {
        reading.summary[p] =
            JoinStrings(" ", {*parts[p], reading.value[p], reading.voltage[p], reading.tolerance[p], reading.package[p]});
    }
    const std::pair<int, int> columns[] = {{Reading::kDesc1, kBomColDescription1},
                                           {Reading::kDesc2, kBomColDescription2},
                                           {Reading::kReference, kBomColValue}};
    for (const auto& [source, code] : columns) {
        const std::string name = GetColumnName(code);
        std::string summary = JoinStrings(
            " ", {name, reading.value[source], reading.voltage[source], reading.tolerance[source], reading.package[source]});
        TrimBlankStr(summary);
        // A summary that is just the column name says nothing was read; stored empty, it is
        // skipped by AddCheckMessages.
        reading.summary[source] = summary == name ? std::string() : summary;
    }
}

bool BomDataChecker::CheckRow(std::vector<STUBOMINFO>& rows, int index, const STUBOMINFO& row,
                              STUBOMCHECKRESULT& result, const std::map<int, int>& items) {
    bool anyOn = false;
    // The loop covers all items only while the enum stays contiguous from kCheckSpecification to
    // kCheckMaterialCode.
    for (int item = kCheckSpecification; item <= kCheckMaterialCode; ++item) anyOn = anyOn || ItemOn(items, item);
    if (!anyOn) return false;

    BomRowReading reading;
    std::string& footprintPackage = reading.package[Reading::kReference];
    footprintPackage = FindPackageName(row.footprint.empty() ? row.value : row.footprint);
    std::string combined = row.value + " " + row.description1 + " " + row.description2 + " " + row.footprint + " " +
                           Utf8Prefix(row.designatorText, 100);
    // The package name is taken out so that its letters and digits cannot sway the choice of
    // component kind.
    if (!footprintPackage.empty()) ZrStringReplace(combined, footprintPackage, "");
    const ComponentKind kind = GetComponentKind(combined);
    ReadSources(row, kind, items, result, reading);
    Summarise(row, reading);

    if (ItemOn(items, kCheckPackage)) CheckPackage(reading, result);
    if (ItemOn(items, kCheckSpecification)) CheckSpecification(reading, kind, result);
    if (ItemOn(items, kCheckDosage)) {
        std::string message;
        result.designatorCount = CheckDosage(row.quantity, message, row.designatorText);
        // The message only serves as the sign of a mismatch here; its text is not stored, while
        // the count is kept in the result.
        if (!message.empty()) result.flags |= kBomFlagDosage;
    }
    if (ItemOn(items, kCheckTagNumber)) {
        std::string message;
        FindRepeatedDesignators(rows, index, row.designatorText, message);
        if (!message.empty()) {
            result.flags |= kBomFlagRepeatedDesignator;
            result.messages[kBomFlagRepeatedDesignator].push_back(message);
        }
    }
    // Applies to passive parts with a readable quantity and designators, and not once a material
    // code was found by lookup.
    if (ItemOn(items, kCheckSpecification) && IsPassive(kind) && row.quantity >= 0 && !row.designatorText.empty() &&
        result.foundByMaterialCode == 0) {
        bool nothing = true;
        for (int s = 0; s < Reading::kSourceCount; ++s) {
            nothing = nothing && reading.value[s].empty() && reading.voltage[s].empty() && reading.tolerance[s].empty();
        }
        // Only the packages read from part numbers count; a row with nothing but a footprint or
        // description package still gets the flag.
        nothing = nothing && reading.package[Reading::kPart1].empty() && reading.package[Reading::kPart2].empty();
        if (nothing) result.flags |= kBomFlagNoSpecification;
    }
    // Tells a checked row from an unchecked one, whose flags are 0. The comparisons may set this
    // bit themselves, so agreeing packages with disagreeing values end as 0x1 | 0x8 = 0x9.
    if (result.flags == 0) result.flags = kBomFlagChecked;
    return true;
}

void BomDataChecker::CheckPackage(const BomRowReading& reading, STUBOMCHECKRESULT& result) {
    std::string sides[Reading::kSourceCount];
    for (int s = 0; s < Reading::kSourceCount; ++s) {
        sides[s] = reading.package[s];
        // Dashes are dropped from copies, so SOT-23 and SOT23 agree while the summaries keep the
        // spelling that was read.
        ZrStringReplace(sides[s], "-", "");
    }
    const int mask = CompareSources(sides, [](const std::string& a, const std::string& b) {
        return CompareContained(a, b);
    });
    if (mask < 0) return;
    result.flags |= mask ? kBomFlagPackage : kBomFlagChecked;
    AddCheckMessages(mask, kBomFlagPackage, reading, result);
}

void BomDataChecker::CheckSpecification(const BomRowReading& reading, ComponentKind kind,
                                        STUBOMCHECKRESULT& result) {
    // Only the values decide; voltage and tolerance just appear in the summaries. For a resistor
    // 4k7 and 4.7kr both come to 4.7 kiloohms and agree.
    const int mask = CompareSources(reading.value, [kind](const std::string& a, const std::string& b) {
        return CompareComponentValue(a, b, kind);
    });
    if (mask < 0) return;
    result.flags |= mask ? kBomFlagSpecification : kBomFlagChecked;
    AddCheckMessages(mask, kBomFlagSpecification, reading, result);
}

void BomDataChecker::AddCheckMessages(int mask, int key, const BomRowReading& reading, STUBOMCHECKRESULT& result) {
    std::vector<std::string> added;
    for (int source : {Reading::kPart1, Reading::kPart2, Reading::kDesc1, Reading::kDesc2}) {
        if ((mask & kSourceBit[source]) && !reading.summary[source].empty()) added.push_back(reading.summary[source]);
    }
    // Returns before operator[] would create an empty entry for a key that has no message.
    if (added.empty() && result.messages.count(key) == 0) return;
    std::vector<std::string>& entry = result.messages[key];
    entry.insert(entry.end(), added.begin(), added.end());
    const std::string& reference = reading.summary[Reading::kReference];
    // The reference has no mask bit, so it is added here, in front: mask 0x12 gives the reference,
    // part 1, description 2.
    if (!reference.empty() && !entry.empty()) entry.insert(entry.begin(), reference);
}

// The outputs refer straight into the caller's reading and stay untouched for an empty text or
// without an owner. found is only ever set, so one hit among a row's codes is enough.
void BomDataChecker::CheckMaterialCode(ComponentKind kind, std::string& caseSize, std::string& value,
                                       std::string& voltage, std::string& tolerance, int item, int& flags, int& found,
                                       bool isValueColumn, const std::string& text) {
    if (!owner || text.empty()) return;
    std::string description;
    if (owner->GetDataByPartNumber(text, caseSize, value, voltage, tolerance, description)) {
        if (item != 0) found = 1;
        return;
    }
    // Text from the value column may be an ordinary value, so a failed lookup there is neither
    // parsed as a description nor flagged.
    if (item == 0 || isValueColumn) return;
    DescribeByText(kind, caseSize, value, voltage, tolerance, text, TableMatcher());
    if (caseSize.empty() && value.empty() && voltage.empty() && tolerance.empty() && !HasChineseText(text)) {
        flags |= kBomFlagMaterialCode;
    }
}

bool BomDataChecker::GetResults(std::vector<STUBOMCHECKRESULT>& out) const {
    out = results;
    return !out.empty();
}

// Without an owner the name is empty, and a summary then holds only what was read.
std::string BomDataChecker::GetColumnName(int code) const { return owner ? owner->GetNameByCode(code) : std::string(); }
