#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

#include "deskshell/settings/ZrShortcutTable.h"

class QMenu;
class QMenuBar;
class QSettings;
class QShortcut;
class QWidget;

// What the audit window offers to the shortcuts: its actions by source
// text, its menus by source title and its own operations.
class ZrShortcutReceiver {
public:
    virtual ~ZrShortcutReceiver() = default;
    // Emits `triggered` of the action whose source text is `sourceText`
    // (nothing when the window has no such action).
    virtual void TriggerAction(const QString& sourceText) = 0;
    // Pops up the menu whose source title is `sourceTitle` and returns when
    // it has closed.
    virtual void PopupMenu(const QString& sourceTitle) = 0;
    virtual void RunCall(zrshortcut::Call call) = 0;
};

// Runs `menu` at the menu bar's x position and at its y position plus the
// menu's height (in the bar's parent), and returns when the menu has closed.
void PopupMenuUnderBar(QMenuBar* bar, QMenu* menu);

// The keyboard shortcuts of the document window: one QShortcut per action of
// the fixed table, the user's "shortcut.ini" in the data folder ([General]),
// the built-in defaults ":/data/shortcut_default.ini" and the two
// middle-mouse flags of the same file. Every change is written through to
// the file at once.
class QShortcutManagement : public QObject {
    Q_OBJECT
public:
    // Creates the shortcuts on `target` (window-wide context, empty keys).
    QShortcutManagement(QWidget* target, QObject* parent = nullptr);
    ~QShortcutManagement() override;

    // Applies a whole settings file; "" is the user's shortcut.ini. Every
    // action is given its value in table order and so stored back into the
    // user's file; a sequence that an earlier action already holds is
    // cleared for the later one (and logged). Ends with `mouseKeyUpdate`
    // carrying the flags of the user's file, whatever the path was. A
    // damaged user's file is read as far as it is sound (repairIniFile).
    void LoadShortcuts(const QString& path);

    // Connects each shortcut's `activated` to its row's operation on
    // `receiver` (direct connections; the help row pops up its menu first).
    void ConnectOperations(ZrShortcutReceiver* receiver);

    // The user's shortcut file: the data folder + "/shortcut.ini".
    static QString UserFilePath();
    // A boolean of the user's file (false when absent).
    static bool ReadFlag(const QString& key);
    static void WriteFlag(const QString& key, bool value);
    // Keys of the flags: whether a middle click shows the whole board, and
    // the middle button's mode.
    static constexpr const char* kHomeFlag = "is_pressmidMouse_home";
    static constexpr const char* kModeFlag = "mouse_mid_mode";
    // Stores a text under `key` in the user's file.
    void WriteKey(const QString& key, const QString& value);

    QShortcut* Shortcut(int index) const { return m_shortcuts.value(index); }
    // The index of the first action whose shortcut holds the sequence of
    // `keyText` (either form), or -1; an empty text is held by none.
    int FindHolder(const QString& keyText) const;

    // Normalised key text -> the shortcut that last received it; null when
    // the text came with a name that matches no action. An entry only counts
    // while its shortcut still carries that exact sequence.
    QMap<QString, QShortcut*> keyMap;

public Q_SLOTS:
    // Gives the action whose translated display name is `msg` the key `key`:
    // normalises, reports, stores and applies it.
    void setShortcutKey(const QString& msg, const QString& key);

Q_SIGNALS:
    void keyChanged(const QString& msg, const QString& key);
    void mouseKeyUpdate(bool is_mid_home, bool is_mid_mode);

private:
    QSettings& UserFile();
    void ConnectRow(int index, ZrShortcutReceiver* receiver);

    QWidget* m_target = nullptr;
    QVector<QShortcut*> m_shortcuts;
    // One settings object for the user's file; while a load runs, values
    // are collected and written once at its end.
    std::unique_ptr<QSettings> m_userFile;
    bool m_loading = false;
};
