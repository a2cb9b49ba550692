#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FileEditOperate;
class SmtAnalyze;
class ZrEntity;
class ZrLayerref;
class ZrStep;
struct IPC_POINT_INFORMATION_EX;

// One BOM line: the designators of its Designator cell and its part key,
// the Footprint cell, ";" and the Value cell (such as "0603;10k").
struct ZrBomPart {
    QStringList designators;
    QString partKey;
};

// One part type on one side: its solder joints (matched netlist points) and
// the pad entities of each designator, in netlist order. The entities belong
// to the job; the group only refers to them.
struct ZrDeviceGroup {
    int jointCount = 0;
    QMap<QString, std::vector<ZrEntity*>> pads;
};

// The classification of a board's components by part key: top SMT, bottom
// SMT and plug-in (through-hole) groups, and per side the part keys in the
// order of their first joint.
struct ZrDeviceStatistics {
    QMap<QString, ZrDeviceGroup> topGroups;
    QMap<QString, ZrDeviceGroup> bottomGroups;
    QMap<QString, ZrDeviceGroup> plugGroups;
    QStringList topKeys;
    QStringList bottomKeys;
    // Designators named again after their first BOM line (or twice in one
    // line), each once, in the order they were met again: they count only
    // under their first line.
    QStringList duplicateDesignators;
};

// The twelve figures the component statistics show. In a fallback count
// (the BOM did not read) only the four joint figures are filled.
struct ZrDeviceCounts {
    int topTypes = 0;
    int topComponents = 0;
    int topJoints = 0;
    int bottomTypes = 0;
    int bottomComponents = 0;
    int bottomJoints = 0;
    int allTypes = 0;  // a part type on both sides counts twice
    int allComponents = 0;
    int allJoints = 0;
    int plugTypes = 0;
    int plugComponents = 0;
    int plugJoints = 0;
};

// The figures of a classification.
ZrDeviceCounts CountDevices(const ZrDeviceStatistics& statistics);
// The joint figures of a paste analysis: top and bottom paste pads, their
// sum, and the plug-in pads of both sides.
ZrDeviceCounts CountPastePads(const SmtAnalyze& analysis);

struct ZrComponentAnalysis;

// Classifies the components of an assembled board: how many part types,
// components and solder joints sit on the top side and on the bottom side as
// surface-mount devices and how many through the board (plug-in). A BOM
// sheet names the part types and their designators; the step's IPC-D-356
// netlist points, already matched to the board's pads, give each
// designator's joints and side. Qt Core only, no widgets: it runs on the
// analysis thread of a DFM run as well as on the main thread, one thread at
// a time per object.
class ZrTypesDevices : public QObject {
    Q_OBJECT
public:
    explicit ZrTypesDevices(QObject* parent = nullptr);
    ~ZrTypesDevices() override;
    ZrTypesDevices(const ZrTypesDevices&) = delete;
    ZrTypesDevices& operator=(const ZrTypesDevices&) = delete;

    // The name of a BOM column code (0 to 10, 100): with standard 1 the
    // English name (empty for 100), otherwise the translated one; empty for
    // any other code.
    static QString GetColumnName(int code, int standard);
    // Hands the column vocabulary to the BOM sheet model.
    void InitBomTitle();
    // Reads the BOM sheet (.xlsx, .xls, .csv) and appends one part per row
    // after the title row. False, with nothing appended, when the sheet does
    // not load or has no Footprint or no Designator column.
    bool ReadBomParts(const QString& path);
    // Classifies the parts against the step's netlist points; once per
    // object. Without a step the statistics stay empty.
    void AnalyzeDevices();
    ZrDeviceStatistics GetStatistics() const { return m_statistics; }
    const QVector<ZrBomPart>& Parts() const { return m_parts; }

    // The whole analysis away from the widgets: reads the BOM and classifies
    // the step's components, or, when the BOM does not read, counts the
    // paste pads instead. Safe on the analysis thread; the objects made are
    // handed to the main thread's affinity for the dialog that shows them.
    static ZrComponentAnalysis ComputeAnalysis(ZrStep* step, const QString& bomPath);

    ZrStep* step = nullptr;  // the work step to classify against; not owned

private:
    QVector<ZrBomPart> m_parts;
    std::unique_ptr<FileEditOperate> m_sheet;
    ZrDeviceStatistics m_statistics;
    bool m_analyzed = false;
};

// The result of a component analysis: the statistics object (empty when the
// BOM did not read), the paste analysis when it did not, and the figures.
struct ZrComponentAnalysis {
    std::shared_ptr<ZrTypesDevices> devices;
    std::shared_ptr<SmtAnalyze> fallback;
    bool bomRead = false;
    ZrDeviceCounts counts;
};

// The classification of the parts against netlist points by designator:
// each matched surface-mount point (record 327) is a joint of the side of the
// layer it was matched on (top or bottom signal layer; other layers count on
// no side), each matched point with access code 0 a plug-in joint. A
// designator counts under its first BOM line only.
ZrDeviceStatistics ClassifyDevices(const QVector<ZrBomPart>& parts,
                                   const std::map<std::string, std::vector<IPC_POINT_INFORMATION_EX>>& points,
                                   const ZrLayerref* topSignal, const ZrLayerref* bottomSignal);

// Splits a Designator cell: at every "," when it holds one, else at every
// blank. Empty pieces stay; nothing is trimmed.
QStringList SplitDesignators(const QString& cell);
