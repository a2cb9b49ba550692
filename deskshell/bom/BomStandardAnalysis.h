#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <set>
#include <string>

#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "geometry/AcGePoint2d.h"

class FileEditOperate;
struct IPC_POINT_INFORMATION_EX;
class ZrEntity;
class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// One BOM row after the title row: the designators it lists and its
// footprint text (UTF-8, as the BOM sheet holds it).
struct BomPartInfo {
    QStringList designators;  // the Designator cell split at ",", each piece trimmed, no empty piece
    std::string footprint;
    std::string text;   // not used by the analysis
    bool flag = false;  // not used by the analysis
};

// The size of one pad of an examined component and the package values it
// is compared with (millimetres).
struct PadStandardSize {
    ZrEntity* entity = nullptr;  // the pad's source entity; not owned
    double standardWidth = 0;    // the package width
    // (length - pinspace) x 0.5 of the package, before any default applies.
    double standardLength = 0;
    double length = 0;  // measured, along the line through the two pads
    double width = 0;   // measured, across it
};

// One examined two-pad component whose gap or pad size does not fit its
// package. Only padA carries measured sizes.
struct PadStandardResult {
    QString packageName;
    QString footprint;
    QString designator;
    ZrLayerref* layer = nullptr;  // the layer the second netlist point was matched on; not owned
    PadStandardSize padA;
    PadStandardSize padB;
    AcGePoint2d nearestA;        // the point of the first pad nearest to the second
    AcGePoint2d nearestB;        // the point of the second pad nearest to the first
    double spacing = 0;          // the measured gap between the two pads
    double standardSpacing = 0;  // the package's pinspace
    bool spacingError = false;
    bool lengthError = false;
    bool widthError = false;
};

// Compares the two-pad surface-mount components of a step's IPC-D-356
// netlist with the standard dimensions of their packages: the BOM names each
// component's footprint, the package table gives the footprint's package,
// and components whose package is named by a size code alone (such as
// "0603") have their pad gap and the first pad's length and width checked.
// Mismatches are appended to spacingErrors and padSizeErrors; a component
// may appear in both.
//
// Calling order for one run: set step, ReadBomParts, LoadPackageInfo when
// the BOM was read, CheckPadStandards, then read the two lists. Every call
// adds to what is there; one object serves one run. The analysis has no
// window and takes no lock: it runs on its caller's thread, and the package
// table guards itself. It is a QObject only for the translation context of
// its column names.
class BomStandardAnalysis : public QObject {
    Q_OBJECT

public:
    explicit BomStandardAnalysis(QObject* parent = nullptr);
    ~BomStandardAnalysis() override;
    BomStandardAnalysis(const BomStandardAnalysis&) = delete;
    BomStandardAnalysis& operator=(const BomStandardAnalysis&) = delete;

    // Reads the BOM file (first sheet of a workbook, or a CSV file) and
    // appends one part per row after the title row. False when the file
    // cannot be read or no Footprint or no Designator column is recognised;
    // true also for a sheet of the title row alone.
    bool ReadBomParts(const QString& path);
    // Looks every footprint of bomParts up in the package table and keeps
    // the packages found under the footprint text exactly as the BOM gives
    // it. Each footprint is asked once for the life of the object, also when
    // its lookup failed.
    void LoadPackageInfo();
    // Examines every component of the step's netlist (nothing without a
    // step): a component with exactly two points, the first a surface-mount
    // point, both matched to a pad, whose designator's first BOM part has a
    // package named by digits alone with a pinspace above 0.
    void CheckPadStandards();

    // The package of the first BOM part that lists the designator (exact,
    // case-sensitive): true with that part's footprint and its package;
    // false when no part lists it or the first one's footprint has no
    // package (later parts are not tried).
    bool FindPackageForDesignator(const std::string& designator, std::string& footprint,
                                  SmtPackageSubComptype& package) const;
    // The size of the first pad, with the pair turned so that the line
    // through the two pads runs along the X axis: length along that line,
    // width across it. False, with width and length untouched, when nothing
    // can be measured (a line or arc drawn with a symbol that is neither a
    // rectangle nor an obround, or a shape without a source entity).
    bool MeasurePadSize(ZrGeoShape* first, ZrGeoShape* second, double& width, double& length) const;

    // The name of a standard BOM column (codes 0 to 10 and 100): translated,
    // or with plain the English text (code 100 then gives an empty text).
    // Other codes give an empty text.
    static QString StandardColumnName(int code, bool plain);
    // Hands the standard column catalogue (codes 0 to 10, then 100, none
    // assigned) to the BOM reader.
    void BuildColumnCatalogue();

    ZrStep* step = nullptr;
    QVector<PadStandardResult> spacingErrors;
    QVector<PadStandardResult> padSizeErrors;
    std::unique_ptr<FileEditOperate> bomReader;
    QVector<BomPartInfo> bomParts;
    QMap<std::string, SmtPackageSubComptype> packageInfos;

private:
    // Designator -> position in bomParts of the first part that lists it.
    using DesignatorIndex = QHash<QString, int>;
    DesignatorIndex IndexDesignators() const;
    bool FindPackage(const DesignatorIndex& index, const std::string& designator, std::string& footprint,
                     SmtPackageSubComptype& package) const;
    // The spacing and size tests of one two-pad component whose points both
    // have a pad shape.
    void ExamineComponent(const IPC_POINT_INFORMATION_EX& first, const IPC_POINT_INFORMATION_EX& second,
                          const std::string& footprint, const SmtPackageSubComptype& package);

    // Footprints already looked up in the package table.
    std::set<std::string> askedFootprints_;
};
