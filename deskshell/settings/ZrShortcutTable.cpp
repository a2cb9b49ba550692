/*
 * Keeps the fixed table of shortcut actions and gives access to it by index and by translated
 * name. A row joins an internal name and a display name to a default key text, an operation kind,
 * and the menu or action titles or the Call value that go with that kind. The index is what links
 * the functions: ActionCount bounds it, Row and TranslatedName take it, and IndexOfName finds it
 * again from a shown name. The rows are constant; only the translated names can change while the
 * program runs.
 */
#include "deskshell/settings/ZrShortcutTable.h"

#include <QCoreApplication>

#include <iterator>

namespace zrshortcut {

namespace {

// Order = creation order, load order and matching order.
const ActionRow kRows[] = {
    {"file", QT_TRANSLATE_NOOP("QShortcutManagement", "File"), "", OpKind::Menu, "File", nullptr, Call::None},
    {"open", QT_TRANSLATE_NOOP("QShortcutManagement", "Open"), "", OpKind::Action, "Open", nullptr, Call::None},
    {"new", QT_TRANSLATE_NOOP("QShortcutManagement", "New"), "", OpKind::Action, "New", nullptr, Call::None},
    {"close", QT_TRANSLATE_NOOP("QShortcutManagement", "Close"), "", OpKind::None, nullptr, nullptr, Call::None},
    {"ExportGerber", QT_TRANSLATE_NOOP("QShortcutManagement", "ExportGerber"), "", OpKind::Action, "Export Gerber", nullptr, Call::None},
    {"Exportodb_Zfiles", QT_TRANSLATE_NOOP("QShortcutManagement", "Exportodb_Zfiles"), "", OpKind::Action, "Export ODB++", nullptr, Call::None},
    {"ExportBOMcoordinates", QT_TRANSLATE_NOOP("QShortcutManagement", "ExportBOMcoordinates"), "", OpKind::Action, "Export Bom&&Coordinate", nullptr, Call::None},
    {"ExportGerberBOMcoordinates", QT_TRANSLATE_NOOP("QShortcutManagement", "ExportGerberBOMcoordinates"), "", OpKind::Action, "Export Gerber&&Bom&&Coordinate", nullptr, Call::None},
    {"Exportpdf", QT_TRANSLATE_NOOP("QShortcutManagement", "Exportpdf"), "", OpKind::Action, "Export PDF", nullptr, Call::None},
    {"OutputSMTassemblydrawing", QT_TRANSLATE_NOOP("QShortcutManagement", "OutputSMTassemblydrawing"), "", OpKind::None, nullptr, nullptr, Call::None},
    {"Recentbrowsingofdocuments", QT_TRANSLATE_NOOP("QShortcutManagement", "Recentbrowsingofdocuments"), "", OpKind::None, nullptr, nullptr, Call::None},
    {"signout", QT_TRANSLATE_NOOP("QShortcutManagement", "Signout"), "", OpKind::Action, "Exit", nullptr, Call::None},
    {"edit", QT_TRANSLATE_NOOP("QShortcutManagement", "Edit"), "", OpKind::Menu, "Edit", nullptr, Call::None},
    {"addto", QT_TRANSLATE_NOOP("QShortcutManagement", "Addto"), "Ctrl,A", OpKind::Action, "Add", nullptr, Call::None},
    {"delete", QT_TRANSLATE_NOOP("QShortcutManagement", "Delete"), "Del", OpKind::Action, "Delete Item", nullptr, Call::None},
    {"move", QT_TRANSLATE_NOOP("QShortcutManagement", "Move"), "Ctrl,D", OpKind::Action, "Move Item", nullptr, Call::None},
    {"copy", QT_TRANSLATE_NOOP("QShortcutManagement", "Copy"), "Ctrl,C", OpKind::None, nullptr, nullptr, Call::None},
    {"paste", QT_TRANSLATE_NOOP("QShortcutManagement", "Paste"), "Ctrl,V", OpKind::None, nullptr, nullptr, Call::None},
    {"rotate", QT_TRANSLATE_NOOP("QShortcutManagement", "Rotate"), "", OpKind::Action, "Rotate Item ", nullptr, Call::None},
    {"image", QT_TRANSLATE_NOOP("QShortcutManagement", "Image"), "", OpKind::Action, "Mirror Item ", nullptr, Call::None},
    {"view", QT_TRANSLATE_NOOP("QShortcutManagement", "View"), "", OpKind::Menu, "View", nullptr, Call::None},
    {"Graphicmode", QT_TRANSLATE_NOOP("QShortcutManagement", "Graphicmode"), "F", OpKind::Action, "Toggle fill mode (F)", nullptr, Call::None},
    {"Negativeview", QT_TRANSLATE_NOOP("QShortcutManagement", "Negativeview"), "N", OpKind::Action, "Negative view (N)", nullptr, Call::None},
    {"RenderMode", QT_TRANSLATE_NOOP("QShortcutManagement", "RenderMode"), "D,S", OpKind::Action, "Toggle fill mode (F)", nullptr, Call::None},
    {"operation", QT_TRANSLATE_NOOP("QShortcutManagement", "Operation"), "", OpKind::Menu, "Operation", nullptr, Call::None},
    {"Areamagnification", QT_TRANSLATE_NOOP("QShortcutManagement", "Areamagnification"), "", OpKind::Action, "Zoomarea", nullptr, Call::None},
    {"Click", QT_TRANSLATE_NOOP("QShortcutManagement", "Click"), "", OpKind::Action, "Singleselect", nullptr, Call::None},
    {"Boxselection", QT_TRANSLATE_NOOP("QShortcutManagement", "Boxselection"), "", OpKind::Action, "Rectselect", nullptr, Call::None},
    {"Samelayernetwork", QT_TRANSLATE_NOOP("QShortcutManagement", "Samelayernetwork"), "", OpKind::Action, "Netselect", nullptr, Call::None},
    {"Electricalnetwork", QT_TRANSLATE_NOOP("QShortcutManagement", "Electricalnetwork"), "", OpKind::Action, "Boardnetselect", nullptr, Call::None},
    {"Polyline", QT_TRANSLATE_NOOP("QShortcutManagement", "Polyline"), "", OpKind::Action, "Polylineselect", nullptr, Call::None},
    {"measure", QT_TRANSLATE_NOOP("QShortcutManagement", "Measure"), "Ctrl,M", OpKind::Action, "Measure", nullptr, Call::None},
    {"tool", QT_TRANSLATE_NOOP("QShortcutManagement", "Tool"), "", OpKind::Menu, "Tool", nullptr, Call::None},
    {"Impedancecalculation", QT_TRANSLATE_NOOP("QShortcutManagement", "Impedancecalculation"), "", OpKind::Action, "Impecdance Calculation", nullptr, Call::None},
    {"Documentcomparison", QT_TRANSLATE_NOOP("QShortcutManagement", "Documentcomparison"), "", OpKind::Action, "Compare File", nullptr, Call::None},
    {"Serialplate", QT_TRANSLATE_NOOP("QShortcutManagement", "Serialplate"), "", OpKind::Action, "Panel", nullptr, Call::None},
    {"Gongprocesscalculation", QT_TRANSLATE_NOOP("QShortcutManagement", "Gongprocesscalculation"), "", OpKind::Action, "Rout", nullptr, Call::None},
    {"Calculateutilization", QT_TRANSLATE_NOOP("QShortcutManagement", "Calculateutilization"), "", OpKind::Action, "Utilization", nullptr, Call::None},
    {"Solderjointstatistics", QT_TRANSLATE_NOOP("QShortcutManagement", "Solderjointstatistics"), "", OpKind::Action, "Number of sold joints", nullptr, Call::None},
    {"Componentsearch", QT_TRANSLATE_NOOP("QShortcutManagement", "Componentsearch"), "", OpKind::Action, "IPC Nets Comparison", nullptr, Call::None},
    {"Openshortcircuitanalysis", QT_TRANSLATE_NOOP("QShortcutManagement", "Openshortcircuitanalysis"), "", OpKind::Action, "Designator Search", nullptr, Call::None},
    {"Padoncharacter", QT_TRANSLATE_NOOP("QShortcutManagement", "Padoncharacter"), "", OpKind::Action, "Character on Pad", nullptr, Call::None},
    {"Calculationofcopperarea", QT_TRANSLATE_NOOP("QShortcutManagement", "Calculationofcopperarea"), "", OpKind::Action, "Copper Area", nullptr, Call::None},
    {"BOM", QT_TRANSLATE_NOOP("QShortcutManagement", "BOM"), "Ctrl,B", OpKind::None, nullptr, nullptr, Call::None},
    {"setup", QT_TRANSLATE_NOOP("QShortcutManagement", "Setup"), "", OpKind::Menu, "Setting", nullptr, Call::None},
    {"Parametersetting", QT_TRANSLATE_NOOP("QShortcutManagement", "Parametersetting"), "", OpKind::Action, "Config Setting", nullptr, Call::None},
    {"Objectcapture", QT_TRANSLATE_NOOP("QShortcutManagement", "Objectcapture"), "", OpKind::Action, "Object Snap", nullptr, Call::None},
    {"Systemsettings", QT_TRANSLATE_NOOP("QShortcutManagement", "Systemsettings"), "", OpKind::Action, "System Setting", nullptr, Call::None},
    {"Proxysettings", QT_TRANSLATE_NOOP("QShortcutManagement", "Proxysettings"), "", OpKind::None, nullptr, nullptr, Call::None},
    {"Shortcutkeysettings", QT_TRANSLATE_NOOP("QShortcutManagement", "Shortcutkeysettings"), "", OpKind::Action, "Shortcut Setting", nullptr, Call::None},
    {"help", QT_TRANSLATE_NOOP("QShortcutManagement", "Help"), "", OpKind::MenuThenAction, "Help", "Help Documentation", Call::None},
    {"Usingthetutorial", QT_TRANSLATE_NOOP("QShortcutManagement", "Usingthetutorial"), "", OpKind::Action, "Help Documentation", nullptr, Call::None},
    {"forum", QT_TRANSLATE_NOOP("QShortcutManagement", "Forum"), "", OpKind::Action, "Forum", nullptr, Call::None},
    {"Aboutus", QT_TRANSLATE_NOOP("QShortcutManagement", "Aboutus"), "", OpKind::Action, "About", nullptr, Call::None},
    {"OnlineService", QT_TRANSLATE_NOOP("QShortcutManagement", "OnlineService"), "", OpKind::Menu, "Advisory", nullptr, Call::None},
    {"processparameters", QT_TRANSLATE_NOOP("QShortcutManagement", "Processparameters"), "", OpKind::Action, "Process Parameters", nullptr, Call::None},
    {"OnekeyDFManalysis", QT_TRANSLATE_NOOP("QShortcutManagement", "OnekeyDFManalysis"), "Shift,D", OpKind::Call, nullptr, nullptr, Call::DfmRun},
    {"CalculatePCBsize", QT_TRANSLATE_NOOP("QShortcutManagement", "CalculatePCBsize"), "", OpKind::Call, nullptr, nullptr, Call::BoardSize},
    {"Additionaldocuments", QT_TRANSLATE_NOOP("QShortcutManagement", "Additionaldocuments"), "Ctrl,+", OpKind::Call, nullptr, nullptr, Call::AppendFile},
    {"Managementofthelayer", QT_TRANSLATE_NOOP("QShortcutManagement", "Managementofthelayer"), "", OpKind::Call, nullptr, nullptr, Call::SortLayers},
    {"Viewleft", QT_TRANSLATE_NOOP("QShortcutManagement", "Viewleft"), "", OpKind::Action, "Left", nullptr, Call::None},
    {"Viewright", QT_TRANSLATE_NOOP("QShortcutManagement", "Viewright"), "", OpKind::Action, "Right", nullptr, Call::None},
    {"Viewup", QT_TRANSLATE_NOOP("QShortcutManagement", "Viewup"), "", OpKind::Action, "Up", nullptr, Call::None},
    {"Viewdown", QT_TRANSLATE_NOOP("QShortcutManagement", "Viewdown"), "", OpKind::Action, "Down", nullptr, Call::None},
    {"Center", QT_TRANSLATE_NOOP("QShortcutManagement", "Center"), "Home", OpKind::Action, "Zoom Home", nullptr, Call::None},
    {"zoomout", QT_TRANSLATE_NOOP("QShortcutManagement", "Zoomout"), nullptr, OpKind::Action, "Zoom Out", nullptr, Call::None},
    {"zoomin", QT_TRANSLATE_NOOP("QShortcutManagement", "Zoomin"), nullptr, OpKind::Action, "Zoom In", nullptr, Call::None},
    {"revoke", QT_TRANSLATE_NOOP("QShortcutManagement", "Revoke"), "Ctrl,U", OpKind::None, nullptr, nullptr, Call::None},
    {"redo", QT_TRANSLATE_NOOP("QShortcutManagement", "Redo"), "Ctrl,Z", OpKind::Action, "Redo", nullptr, Call::None},
    {"Closeallinfluencelayers", QT_TRANSLATE_NOOP("QShortcutManagement", "Closeallinfluencelayers"), "A,G", OpKind::Call, nullptr, nullptr, Call::AffectAllOff},
    {"Affectalllayers", QT_TRANSLATE_NOOP("QShortcutManagement", "Affectalllayers"), "A,R", OpKind::Call, nullptr, nullptr, Call::AffectAllOn},
    {"Influenceboardattributelayer", QT_TRANSLATE_NOOP("QShortcutManagement", "Influenceboardattributelayer"), "A,B", OpKind::Call, nullptr, nullptr, Call::AffectBoardOn},
    {"Openall", QT_TRANSLATE_NOOP("QShortcutManagement", "Openall"), "Ctrl,A", OpKind::Call, nullptr, nullptr, Call::LayersAllOn},
    {"closeall", QT_TRANSLATE_NOOP("QShortcutManagement", "Closeall"), "Shift,A", OpKind::Call, nullptr, nullptr, Call::LayersAllOff},
    {"Displaysettings", QT_TRANSLATE_NOOP("QShortcutManagement", "Displaysettings"), "", OpKind::None, nullptr, nullptr, Call::None},
    {"Dcodelist", QT_TRANSLATE_NOOP("QShortcutManagement", "Dcodelist"), "", OpKind::None, nullptr, nullptr, Call::None},
    {"Drillingformat", QT_TRANSLATE_NOOP("QShortcutManagement", "Drillingformat"), "", OpKind::None, nullptr, nullptr, Call::None},
    {"Outputlayer", QT_TRANSLATE_NOOP("QShortcutManagement", "Outputlayer"), "", OpKind::None, nullptr, nullptr, Call::None},
    {"Measurementpointtopoint", QT_TRANSLATE_NOOP("QShortcutManagement", "Measurementpointtopoint"), "M,P", OpKind::Call, nullptr, nullptr, Call::MeasurePointToPoint},
    {"Measuresolidtosolid", QT_TRANSLATE_NOOP("QShortcutManagement", "Measuresolidtosolid"), "M,O", OpKind::Call, nullptr, nullptr, Call::MeasureSolidToSolid},
    {"Measuringnetworktonetwork", QT_TRANSLATE_NOOP("QShortcutManagement", "Measuringnetworktonetwork"), "M,N", OpKind::Call, nullptr, nullptr, Call::MeasureNetToNet},
    {"Alignmentline", QT_TRANSLATE_NOOP("QShortcutManagement", "Alignmentline"), "X", OpKind::Call, nullptr, nullptr, Call::AlignmentLine},
    {"Switchgrablayer", QT_TRANSLATE_NOOP("QShortcutManagement", "Switchgrablayer"), "S,A", OpKind::Call, nullptr, nullptr, Call::SwitchGrabLayer},
    {"Switchworklayers", QT_TRANSLATE_NOOP("QShortcutManagement", "Switchworklayers"), "D,A", OpKind::Call, nullptr, nullptr, Call::SwitchWorkLayers},
};

}  // namespace

// The bound for every loop over the table. It follows the array, so a new row needs no change
// here. Inserting a row in the middle shifts the index of all rows after it, however, so an index
// is good within one build and should not be kept in a file.
int ActionCount()
{
    // std::size needs the real array and would not compile on a pointer. It yields 84 here, so the
    // indexes run from 0 ("file") to 83 ("Switchworklayers"). The cast gives the int that the
    // index parameters and loops use, which avoids comparing signed with unsigned.
    return static_cast<int>(std::size(kRows));
}

// The reference points into constant static data, so it stays valid for the whole run and nobody
// has to free it. Text fields can be null and need a test before use: "close" has two null titles,
// "file" one, and "zoomout" and "zoomin" have a null key text where other rows without a key have
// "". Key texts and titles are not unique, so neither identifies a row: "Graphicmode" and
// "RenderMode" carry the same title.
const ActionRow& Row(int index)
{
    // The index is not checked. It has to lie between 0 and ActionCount() - 1, and the -1 that
    // IndexOfName returns for an unknown name must be sorted out before it gets here, as it would
    // read in front of the array.
    return kRows[index];
}

// Looks the name up anew on each call, so the result follows the translator installed at that
// moment. A name fetched under one language may no longer be found by IndexOfName after a switch
// to another; the internal name in the row does not change with the language. The index has the
// same precondition as in Row.
QString TranslatedName(int index)
{
    // QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves the bare source
    // string in the table, so the context has to be given again here. It must equal the one in the
    // rows: a row marked under another context would not find its translation. With no translation
    // the source text comes back, as "Signout" for the row "signout".
    return QCoreApplication::translate("QShortcutManagement", kRows[index].displayName);
}

// The reverse of TranslatedName: it takes the display name in the current language, not the
// internal name. Without a translation "Signout" gives 11, while "signout" gives -1, because the
// comparison is exact in case and spacing. Each step translates one more name, up to 84 for a name
// that is not there, so a caller with many names does better to build its own map once.
int IndexOfName(const QString& name)
{
    // The first match wins. The source names all differ, but a translation may give two rows the
    // same text; then the smaller index is returned and the later row cannot be reached by name.
    for (int i = 0; i < ActionCount(); ++i)
        if (TranslatedName(i) == name) return i;
    // Not a valid index for Row or TranslatedName, so callers have to test for it first. An empty
    // name ends here too, as long as no row translates to an empty text.
    return -1;
}

}  // namespace zrshortcut
