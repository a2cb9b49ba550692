#include "deskshell/bom/BomStandardAnalysis.h"

#include <QCoreApplication>

#include <cmath>
#include <vector>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

// The standard column codes in catalogue order.
constexpr int kCatalogueCodes[] = {kBomColValue,        kBomColDescription1, kBomColDescription2, kBomColFootprint,
                                   kBomColQuantity,     kBomColDesignator,   kBomColPartNumber1,  kBomColPartNumber2,
                                   kBomColMaterialType, kBomColManufacturer, kBomColItem,         kBomColBlank};

// The English text of a column code; null for a code that has none.
const char* ColumnSourceText(int code) {
    switch (code) {
    case kBomColValue:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Value");
    case kBomColDescription1:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Description 1");
    case kBomColDescription2:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Description 2");
    case kBomColFootprint:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Footprint");
    case kBomColQuantity:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Quantity");
    case kBomColDesignator:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Designator");
    case kBomColPartNumber1:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Partnumber 1");
    case kBomColPartNumber2:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Partnumber 2");
    case kBomColMaterialType:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Material Type");
    case kBomColManufacturer:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Manufacturer");
    case kBomColItem:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "Item");
    case kBomColBlank:
        return QT_TRANSLATE_NOOP("BomStandardAnalysis", "BLANK");
    default:
        return nullptr;
    }
}

// The piece without the blanks and tabs at both ends.
QString TrimBlanks(const QString& piece) {
    int begin = 0;
    int end = piece.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(piece[begin])) ++begin;
    while (end > begin && blank(piece[end - 1])) --end;
    return piece.mid(begin, end - begin);
}

// The designators of a Designator cell: split at ",", trimmed, empty pieces
// dropped ("R1, R2" is the usual spelling and must give R2 too).
QStringList SplitDesignators(const std::string& cell) {
    QStringList out;
    for (const QString& piece : QString::fromStdString(cell).split(QLatin1Char(','))) {
        const QString designator = TrimBlanks(piece);
        if (!designator.isEmpty()) out.push_back(designator);
    }
    return out;
}

std::string CellAt(const STUFILEDATA* row, int col) {
    return row && col >= 0 && static_cast<std::size_t>(col) < row->cells.size() ? row->cells[col] : std::string();
}

// Only packages named by a size code alone ("0603") with a spacing to
// compare against are examined: an empty name or a pinspace that is not
// above 0 would flag every component of a package record lacking them.
bool IsExaminedPackage(const SmtPackageSubComptype& package) {
    if (package.name.empty() || !(package.pinspace > 0)) return false;
    for (char c : package.name)
        if (c < '0' || c > '9') return false;
    return true;
}

// A gap may be up to 20 % narrower or 40 % wider than the pinspace.
bool SpacingFits(double spacing, double pinspace) {
    const double d = spacing - pinspace;
    return d < 0 ? -d <= 0.2 * pinspace : d <= 0.4 * pinspace;
}

// A measured size fits when it lies within the package's range of the
// expected value, or within -30 % / +40 % of the expected pad length.
bool SizeFits(double difference, double range, double expectedLength) {
    const double bound = difference < 0 ? 0.3 * expectedLength : 0.4 * expectedLength;
    return std::fabs(difference) <= range || std::fabs(difference) <= bound;
}

// The component's two surface-mount points, both matched to a pad shape;
// null for any other component.
const IPC_POINT_INFORMATION_EX* TwoPadPoints(const std::vector<IPC_POINT_INFORMATION_EX>& points) {
    if (points.size() != 2 || points[0].recordKind != 2) return nullptr;
    if (!points[0].shape || !points[1].shape) return nullptr;
    return points.data();
}

}  // namespace

BomStandardAnalysis::BomStandardAnalysis(QObject* parent) : QObject(parent), bomReader(new FileEditOperate) {
    BuildColumnCatalogue();
}

BomStandardAnalysis::~BomStandardAnalysis() = default;

QString BomStandardAnalysis::StandardColumnName(int code, bool plain) {
    const char* text = ColumnSourceText(code);
    if (!text || (plain && code == kBomColBlank)) return QString();
    return plain ? QString::fromLatin1(text) : QCoreApplication::translate("BomStandardAnalysis", text);
}

void BomStandardAnalysis::BuildColumnCatalogue() {
    // The sheet model holds its texts in UTF-8, names included.
    std::vector<STUCOLNAME> titles;
    for (int code : kCatalogueCodes) {
        STUCOLNAME entry;
        entry.col = -1;
        entry.code = code;
        entry.name = StandardColumnName(code, false).toStdString();
        entry.exportName = StandardColumnName(code, true).toStdString();
        titles.push_back(entry);
    }
    bomReader->SetBomTitle(titles);
}

bool BomStandardAnalysis::ReadBomParts(const QString& path) {
    bomReader->SetBomParamter(path.toStdWString(), 0);
    if (bomReader->ParseExcel() != 0) return false;
    const int footprintCol = bomReader->GetColByCode(kBomColFootprint);
    const int designatorCol = bomReader->GetColByCode(kBomColDesignator);
    if (footprintCol < 0 || designatorCol < 0) return false;
    const std::vector<STUFILEDATA*> rows = bomReader->getExcelData();
    for (std::size_t i = 1; i < rows.size(); ++i) {  // row 0 is the title row
        BomPartInfo part;
        part.designators = SplitDesignators(CellAt(rows[i], designatorCol));
        part.footprint = CellAt(rows[i], footprintCol);
        bomParts.push_back(part);
    }
    return true;
}

void BomStandardAnalysis::LoadPackageInfo() {
    SmtPackageInfoParser* table = SmtPackageInfoParser::GetInstance();
    for (const BomPartInfo& part : bomParts) {
        if (!askedFootprints_.insert(part.footprint).second) continue;
        std::string matched;
        SmtPackageSubComptype package;
        if (table->GetPackageInfo(part.footprint, matched, package)) packageInfos.insert(part.footprint, package);
    }
}

BomStandardAnalysis::DesignatorIndex BomStandardAnalysis::IndexDesignators() const {
    DesignatorIndex index;
    index.reserve(bomParts.size());
    for (int i = 0; i < bomParts.size(); ++i)
        for (const QString& designator : bomParts[i].designators)
            if (!index.contains(designator)) index.insert(designator, i);
    return index;
}

bool BomStandardAnalysis::FindPackage(const DesignatorIndex& index, const std::string& designator,
                                      std::string& footprint, SmtPackageSubComptype& package) const {
    const auto part = index.constFind(QString::fromStdString(designator));
    if (part == index.constEnd()) return false;
    const std::string& partFootprint = bomParts[part.value()].footprint;
    const auto info = packageInfos.constFind(partFootprint);
    if (info == packageInfos.constEnd()) return false;
    package = info.value();
    footprint = partFootprint;
    return true;
}

bool BomStandardAnalysis::FindPackageForDesignator(const std::string& designator, std::string& footprint,
                                                   SmtPackageSubComptype& package) const {
    return FindPackage(IndexDesignators(), designator, footprint, package);
}

void BomStandardAnalysis::CheckPadStandards() {
    if (!step) return;
    const DesignatorIndex index = IndexDesignators();
    // A reference into the step, valid while nothing here changes the board.
    for (const auto& component : step->getSmdData()) {
        std::string footprint;
        SmtPackageSubComptype package;
        if (!FindPackage(index, component.first, footprint, package) || !IsExaminedPackage(package)) continue;
        const IPC_POINT_INFORMATION_EX* points = TwoPadPoints(component.second);
        if (!points) continue;
        ExamineComponent(points[0], points[1], footprint, package);
    }
}

void BomStandardAnalysis::ExamineComponent(const IPC_POINT_INFORMATION_EX& first,
                                           const IPC_POINT_INFORMATION_EX& second, const std::string& footprint,
                                           const SmtPackageSubComptype& package) {
    const double expectedLength = (package.length - package.pinspace) * 0.5;
    PadStandardResult r;
    r.packageName = QString::fromStdString(package.name);
    r.footprint = QString::fromStdString(footprint);
    r.designator = QString::fromStdString(first.refDes);
    r.layer = second.drillLayer;
    r.padA.entity = first.shape->GetSourceEntity();
    r.padB.entity = second.shape->GetSourceEntity();
    r.padA.standardWidth = r.padB.standardWidth = package.width;
    r.padA.standardLength = r.padB.standardLength = expectedLength;
    r.standardSpacing = package.pinspace;
    ZrGeo* geoA = first.shape->GetGeoRef();
    ZrGeo* geoB = second.shape->GetGeoRef();
    if (!geoA || !geoB) return;
    r.spacing = geoA->DistanceTo(geoB, r.nearestA, r.nearestB);

    if (!SpacingFits(r.spacing, package.pinspace)) {
        r.spacingError = true;
        spacingErrors.push_back(r);
    }

    double width = 0;
    double length = 0;
    if (!MeasurePadSize(first.shape, second.shape, width, length)) return;  // nothing to compare
    const double testLength = std::fabs(expectedLength) <= 1e-8 ? 0.2 : expectedLength;
    r.lengthError = !SizeFits(length - testLength, package.lengthrange, testLength);
    // The width bounds use the expected pad length too, not the package width.
    r.widthError = !SizeFits(width - package.width, package.widthrange, testLength);
    if (r.lengthError || r.widthError) {
        r.padA.length = length;
        r.padA.width = width;
        padSizeErrors.push_back(r);
    }
}
