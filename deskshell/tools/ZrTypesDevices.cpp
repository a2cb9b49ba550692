/*
 * Counts the component types, components and solder joints of a step from its bill of materials
 * and its netlist points. ReadBomParts turns the sheet rows into parts, AnalyzeDevices passes them
 * with the step's points to ClassifyDevices, and CountDevices adds up the resulting groups.
 * ComputeAnalysis runs this chain in order and, when the BOM gives no parts list, falls back to
 * counting paste and plug pads. The step has to be set and the parts read before AnalyzeDevices,
 * which does its work only once.
 */
#include "deskshell/tools/ZrTypesDevices.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <map>
#include <string>

#include "auditcore/bomsmt/FileEditOperate.h"
#include "auditcore/bomsmt/SmtAnalyze.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/shapes/ZrGeo.h"

namespace {

struct ColumnName {
    int code;
    const char* name;
};

// The BOM column vocabulary, in the order it is handed to the sheet model.
const ColumnName kColumns[] = {
    {0, QT_TRANSLATE_NOOP("ZrTypesDevices", "Value")},
    {1, QT_TRANSLATE_NOOP("ZrTypesDevices", "Description 1")},
    {2, QT_TRANSLATE_NOOP("ZrTypesDevices", "Description 2")},
    {3, QT_TRANSLATE_NOOP("ZrTypesDevices", "Footprint")},
    {4, QT_TRANSLATE_NOOP("ZrTypesDevices", "Quantity")},
    {5, QT_TRANSLATE_NOOP("ZrTypesDevices", "Designator")},
    {6, QT_TRANSLATE_NOOP("ZrTypesDevices", "Partnumber 1")},
    {7, QT_TRANSLATE_NOOP("ZrTypesDevices", "Partnumber 2")},
    {8, QT_TRANSLATE_NOOP("ZrTypesDevices", "Material Type")},
    {9, QT_TRANSLATE_NOOP("ZrTypesDevices", "Manufacturer")},
    {10, QT_TRANSLATE_NOOP("ZrTypesDevices", "Item")},
    {100, QT_TRANSLATE_NOOP("ZrTypesDevices", "BLANK")},
};
constexpr int kBlankCode = 100;

QString CellText(const STUFILEDATA* row, int col) {
    // The negative column check lets ReadBomParts pass a column that the sheet lacks and get an
    // empty text.
    if (!row || col < 0 || col >= static_cast<int>(row->cells.size())) return QString();
    return QString::fromStdString(row->cells[col]);
}

int SumComponents(const QMap<QString, ZrDeviceGroup>& groups) {
    int n = 0;
    // pads is keyed by designator, so a component with many pads counts once in its group.
    for (const ZrDeviceGroup& g : groups) n += g.pads.size();
    return n;
}

int SumJoints(const QMap<QString, ZrDeviceGroup>& groups) {
    int n = 0;
    for (const ZrDeviceGroup& g : groups) n += g.jointCount;
    return n;
}

// One matched netlist point counted into a group.
void AddJoint(ZrDeviceGroup& group, const IPC_POINT_INFORMATION_EX& record, const QString& designator) {
    // Counted per record: eight records of one designator raise jointCount by 8 but make a single
    // key in pads. The caller must have checked the shape.
    ++group.jointCount;
    group.pads[designator].push_back(record.shape->GetSourceEntity());
}

}  // namespace

QStringList SplitDesignators(const QString& cell) {
    // A comma anywhere in the cell wins over spaces, so "C1, C2" gives "C1" and " C2". Stray
    // spaces and the empty pieces left by double separators are dealt with in ClassifyDevices.
    const QChar separator = cell.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char(' ');
    return cell.split(separator);
}

ZrDeviceCounts CountDevices(const ZrDeviceStatistics& s) {
    ZrDeviceCounts c;
    c.topTypes = s.topKeys.size();
    c.bottomTypes = s.bottomKeys.size();
    c.topComponents = SumComponents(s.topGroups);
    c.bottomComponents = SumComponents(s.bottomGroups);
    c.topJoints = SumJoints(s.topGroups);
    c.bottomJoints = SumJoints(s.bottomGroups);
    // A type with pads on both sides counts twice here, and the plug figures are not part of these
    // totals.
    c.allTypes = c.topTypes + c.bottomTypes;
    c.allComponents = c.topComponents + c.bottomComponents;
    c.allJoints = c.topJoints + c.bottomJoints;
    c.plugTypes = s.plugGroups.size();
    c.plugComponents = SumComponents(s.plugGroups);
    c.plugJoints = SumJoints(s.plugGroups);
    return c;
}

// Without a BOM only pads can be counted, so the type and component counts are left as they start.
// Plug pads of both sides share one figure and stay out of allJoints.
ZrDeviceCounts CountPastePads(const SmtAnalyze& a) {
    ZrDeviceCounts c;
    c.topJoints = static_cast<int>(a.topPasteList.size());
    c.bottomJoints = static_cast<int>(a.botPasteList.size());
    c.allJoints = c.topJoints + c.bottomJoints;
    c.plugJoints = static_cast<int>(a.topPlugList.size() + a.botPlugList.size());
    return c;
}

ZrTypesDevices::ZrTypesDevices(QObject* parent) : QObject(parent), m_sheet(std::make_unique<FileEditOperate>()) {
    InitBomTitle();
}

// Defined here, where FileEditOperate is a complete type, as deleting the owned sheet requires.
ZrTypesDevices::~ZrTypesDevices() = default;

QString ZrTypesDevices::GetColumnName(int code, int standard) {
    for (const ColumnName& c : kColumns) {
        if (c.code != code) continue;
        // With standard 1 the name stays untranslated, and the blank column gets an empty one.
        // Other values give the translated name, and an unknown code gives an empty string.
        if (standard == 1) return code == kBlankCode ? QString() : QString::fromLatin1(c.name);
        return QCoreApplication::translate("ZrTypesDevices", c.name);
    }
    return QString();
}

void ZrTypesDevices::InitBomTitle() {
    std::vector<STUCOLNAME> titles;
    for (const ColumnName& c : kColumns) {
        STUCOLNAME t;
        t.col = -1;
        t.code = c.code;
        t.name = GetColumnName(c.code, 0).toStdString();
        t.exportName = GetColumnName(c.code, 1).toStdString();
        titles.push_back(t);
    }
    m_sheet->SetBomTitle(titles);
}

bool ZrTypesDevices::ReadBomParts(const QString& path) {
    m_sheet->SetBomParamter(path.toStdWString(), 0);
    if (m_sheet->ParseExcel() != 0) return false;
    const int footprint = m_sheet->GetColByCode(kBomColFootprint);
    const int designator = m_sheet->GetColByCode(kBomColDesignator);
    const int value = m_sheet->GetColByCode(kBomColValue);
    // The value column is optional; without it the part key just ends at the semicolon, as in
    // "0402;" instead of "0402;10k".
    if (footprint < 0 || designator < 0) return false;
    const std::vector<STUFILEDATA*> rows = m_sheet->getExcelData();
    // The first row is the title row.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ZrBomPart part;
        part.partKey = CellText(rows[i], footprint) + QLatin1Char(';') + CellText(rows[i], value);
        part.designators = SplitDesignators(CellText(rows[i], designator));
        // Parts are appended to those already held, so a second read adds to the first.
        m_parts.push_back(part);
    }
    return true;
}

ZrDeviceStatistics ClassifyDevices(const QVector<ZrBomPart>& parts,
                                   const std::map<std::string, std::vector<IPC_POINT_INFORMATION_EX>>& points,
                                   const ZrLayerref* topSignal, const ZrLayerref* bottomSignal) {
    ZrDeviceStatistics s;
    // A designator counts under its first BOM line only, so that a
    // designator listed twice does not count its joints twice.
    QSet<QString> seen;
    QSet<QString> repeated;
    for (const ZrBomPart& part : parts) {
        for (const QString& piece : part.designators) {
            const QString designator = piece.trimmed();
            if (designator.isEmpty()) continue;
            // Also catches a repeat within the same BOM line. The second set keeps the report to
            // one entry: R1 listed three times appears once among the duplicates.
            if (seen.contains(designator)) {
                if (!repeated.contains(designator)) s.duplicateDesignators.push_back(designator);
                repeated.insert(designator);
                continue;
            }
            // Marked before the netlist lookup, so a repeat is reported even when the netlist has
            // no points for the designator.
            seen.insert(designator);
            const auto found = points.find(designator.toStdString());
            if (found == points.end()) continue;
            for (const IPC_POINT_INFORMATION_EX& record : found->second) {
                // AddJoint uses the shape without a check and stores its source entity, so
                // incomplete records are dropped here.
                if (!record.shape || !record.shape->GetSourceEntity()) continue;
                if (record.recordKind == 2) {
                    // Only the outer signal layers make a side: a pad matched on
                    // an inner layer is neither top nor bottom.
                    const bool top = topSignal && record.drillLayer == topSignal;
                    const bool bottom = bottomSignal && record.drillLayer == bottomSignal;
                    if (!top && !bottom) continue;
                    // The group is created by its first joint, so a part without matched points
                    // appears nowhere.
                    AddJoint((top ? s.topGroups : s.bottomGroups)[part.partKey], record, designator);
                    QStringList& keys = top ? s.topKeys : s.bottomKeys;
                    // The key list keeps the order of first appearance in the BOM, whereas the
                    // QMap sorts its groups by key.
                    if (!keys.contains(part.partKey)) keys.push_back(part.partKey);
                } else if (record.hasAccess && record.accessSide == 0) {
                    // Plug parts get no key list, which is why CountDevices takes their type count
                    // from the size of the map.
                    AddJoint(s.plugGroups[part.partKey], record, designator);
                }
            }
        }
    }
    return s;
}

void ZrTypesDevices::AnalyzeDevices() {
    // A missing step returns before the flag is set, so a later call can still do the work. Once
    // it has run, parts read afterwards are not counted.
    if (m_analyzed || !step) return;
    m_analyzed = true;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    m_statistics = ClassifyDevices(m_parts, step->getSmdData(), layers.pTopSignal, layers.pBotSignal);
}

ZrComponentAnalysis ZrTypesDevices::ComputeAnalysis(ZrStep* step, const QString& bomPath) {
    ZrComponentAnalysis result;
    // The object belongs to the calling thread until it is moved at the end; Qt lets only the
    // owning thread hand an object over, so the move has to happen here.
    result.devices = std::make_shared<ZrTypesDevices>();
    result.devices->step = step;
    if (step && result.devices->ReadBomParts(bomPath)) {
        result.devices->AnalyzeDevices();
        result.bomRead = true;
        result.counts = CountDevices(result.devices->GetStatistics());
    } else if (step) {
        result.fallback = std::make_shared<SmtAnalyze>();
        result.fallback->step = step;
        result.fallback->StartAnalyze();
        result.counts = CountPastePads(*result.fallback);
    }
    // The dialog that shows the object lives on the main thread.
    if (QCoreApplication* app = QCoreApplication::instance()) result.devices->moveToThread(app->thread());
    return result;
}
