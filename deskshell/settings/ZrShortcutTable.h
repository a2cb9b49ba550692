#pragma once

#include <QString>

// The fixed table of the program's keyboard shortcuts: per action the key in
// shortcut.ini, the display name (a source text translated in the context
// "QShortcutManagement"), the built-in default and the operation that the
// audit window connects to the action's shortcut.
namespace zrshortcut {

// What a shortcut triggers in the audit window.
enum class OpKind {
    None,            // created, loaded and stored; nothing is connected
    Action,          // emits `triggered` of the window's action `target`, then of `second` if any
    Menu,            // pops up the window's menu `target` and waits for it
    MenuThenAction,  // menu `target`, then, once it has closed, action `second`
    Call,            // one of the window's own operations (`call`)
};

// The window's own operations reached through `OpKind::Call`.
enum class Call {
    None,
    DfmRun,               // start a DFM run while a design is open
    BoardSize,            // the board-size dialog while a design is open
    AppendFile,           // append files to the open job
    SortLayers,           // the layer panel's layer management
    AffectAllOff,         // layer panel: no layer affected
    AffectAllOn,          // layer panel: every layer affected
    AffectBoardOn,        // layer panel: the board layers affected
    LayersAllOn,          // layer panel: every layer shown
    LayersAllOff,         // layer panel: every layer hidden
    MeasurePointToPoint,  // workspace measure type 0
    MeasureSolidToSolid,  // workspace measure type 1
    MeasureNetToNet,      // workspace measure type 2
    AlignmentLine,        // workspace alignment line on/off
    SwitchGrabLayer,      // workspace: next grab layer
    SwitchWorkLayers,     // workspace: next work layer
};

struct ActionRow {
    const char* fileKey;
    const char* displayName;
    // The default of ":/data/shortcut_default.ini"; null where the resource
    // has no line for the action.
    const char* defaultKey;
    OpKind kind;
    const char* target;
    const char* second;
    Call call;
};

// The number of actions and the row `index` (0-based, table order).
int ActionCount();
const ActionRow& Row(int index);

// The display name of row `index` translated at run time.
QString TranslatedName(int index);

// The index of the first row whose translated display name equals `name`
// (case-sensitive), or -1.
int IndexOfName(const QString& name);

}  // namespace zrshortcut
