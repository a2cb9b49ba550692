/*
 * Keeps the window's keyboard shortcuts in step with the user's INI file. A load reads all key
 * texts, clears the later one of each clash and passes every row through setShortcutKey(), the
 * same way a single change takes, which stores the key and applies it to the QShortcut.
 * ConnectOperations() separately ties the shortcuts to their operations on the receiver, so keys
 * can change without connecting again. Table row, key text and shortcut share one index
 * throughout.
 */
#include "deskshell/settings/QShortcutManagement.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

#include "deskshell/settings/ZrIniSalvage.h"
#include "deskshell/settings/ZrShortcutKeyText.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrDataFolder.h"
#include "deskshell/shell/ZrLog.h"

namespace {

// A value of an INI file as text. An unquoted "Ctrl,A" reads as a list of
// two texts; it is the same key text as the quoted one.
QString ReadText(QSettings& file, const QString& key) {
    const QVariant value = file.value(key);
    if (value.type() == QVariant::StringList) return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

}  // namespace

void PopupMenuUnderBar(QMenuBar* bar, QMenu* menu) {
    if (!bar || !menu) return;
    const QPoint local(bar->x(), bar->y() + menu->height());
    QWidget* parent = bar->parentWidget();
    menu->exec(parent ? parent->mapToGlobal(local) : local);
}

QShortcutManagement::QShortcutManagement(QWidget* target, QObject* parent) : QObject(parent), m_target(target) {
    for (int i = 0; i < zrshortcut::ActionCount(); ++i) {
        // The target owns the shortcuts as their parent and deletes them, so this object must not
        // touch them once the target is gone.
        auto* shortcut = new QShortcut(target);
        shortcut->setContext(Qt::WindowShortcut);
        m_shortcuts.push_back(shortcut);
    }
}

// Defined here, where QSettings is a complete type, because unique_ptr needs that to delete
// m_userFile.
QShortcutManagement::~QShortcutManagement() = default;

QString QShortcutManagement::UserFilePath() {
    QString folder = ZrApp::GetInstance()->GetDataPath();
    if (folder.isEmpty()) folder = zrdata::DefaultDataFolder();
    QDir().mkpath(folder);
    return folder + QStringLiteral("/shortcut.ini");
}

bool QShortcutManagement::ReadFlag(const QString& key) {
    QSettings file(UserFilePath(), QSettings::IniFormat);
    return file.value(key, false).toBool();
}

void QShortcutManagement::WriteFlag(const QString& key, bool value) {
    QSettings file(UserFilePath(), QSettings::IniFormat);
    file.setValue(key, value);
}

QSettings& QShortcutManagement::UserFile() {
    // The path is worked out again on each use; if the data folder has changed, a new object
    // replaces the old one, whose destructor writes out what is pending.
    const QString path = UserFilePath();
    if (!m_userFile || m_userFile->fileName() != path)
        m_userFile = std::make_unique<QSettings>(path, QSettings::IniFormat);
    return *m_userFile;
}

void QShortcutManagement::WriteKey(const QString& key, const QString& value) {
    QSettings& file = UserFile();
    file.setValue(key, value);
    if (!m_loading) file.sync();
}

int QShortcutManagement::FindHolder(const QString& keyText) const {
    const QKeySequence wanted = zrshortcut::SequenceOf(zrshortcut::NormaliseKeyText(keyText));
    // Shortcuts without a key have an empty sequence too, so an empty text would otherwise match
    // the first of them.
    if (wanted.isEmpty()) return -1;
    for (int i = 0; i < m_shortcuts.size(); ++i)
        if (m_shortcuts[i]->key() == wanted) return i;
    return -1;
}

void QShortcutManagement::setShortcutKey(const QString& msg, const QString& key) {
    const QString normalised = zrshortcut::NormaliseKeyText(key);
    // Sent before the name is looked up, so listeners also hear of names that match no action;
    // those get a null entry and are not written to the file.
    Q_EMIT keyChanged(msg, normalised);
    const int index = zrshortcut::IndexOfName(msg);
    if (index < 0) {
        keyMap[normalised] = nullptr;
        return;
    }
    WriteKey(QString::fromLatin1(zrshortcut::Row(index).fileKey), normalised);
    QShortcut* shortcut = m_shortcuts[index];
    shortcut->setKey(zrshortcut::SequenceOf(normalised));
    keyMap[normalised] = shortcut;
}

void QShortcutManagement::LoadShortcuts(const QString& path) {
    const QString source = path.isEmpty() ? UserFilePath() : path;
    // A damaged line of the user's own file would move or lose the keys
    // after it: the file is read as far as it is sound.
    if (source == UserFilePath()) repairIniFile(source);
    // All texts are read before the first is applied, because applying writes to the user's file,
    // which may be the source itself.
    QStringList texts;
    {
        QSettings file(source, QSettings::IniFormat);
        for (int i = 0; i < zrshortcut::ActionCount(); ++i)
            texts << ReadText(file, QString::fromLatin1(zrshortcut::Row(i).fileKey));
    }
    // Qt fires neither of two shortcuts that share a sequence: the first
    // action in table order keeps it.
    for (const zrshortcut::KeyClash& clash : zrshortcut::FindClashes(texts)) {
        ZrLogWarn(QStringLiteral("shortcut %1 of %2 is already held by %3; %2 gets none")
                      .arg(texts[clash.later], QString::fromLatin1(zrshortcut::Row(clash.later).fileKey),
                           QString::fromLatin1(zrshortcut::Row(clash.earlier).fileKey)));
        // The empty text is stored as well, so the clash is gone from the user's file at the next
        // load.
        texts[clash.later].clear();
    }
    m_loading = true;
    // setShortcutKey() finds the row again by its translated name, so those names have to differ
    // between rows.
    for (int i = 0; i < zrshortcut::ActionCount(); ++i) setShortcutKey(zrshortcut::TranslatedName(i), texts[i]);
    m_loading = false;
    UserFile().sync();
    const bool mode = ReadFlag(QString::fromLatin1(kModeFlag));
    const bool home = ReadFlag(QString::fromLatin1(kHomeFlag));
    Q_EMIT mouseKeyUpdate(home, mode);
}

// The lambdas keep a bare pointer to receiver, which has to stay alive while the shortcuts can
// fire; a second call would add connections and run the operations twice.
void QShortcutManagement::ConnectOperations(ZrShortcutReceiver* receiver) {
    for (int i = 0; i < m_shortcuts.size(); ++i) ConnectRow(i, receiver);
}

void QShortcutManagement::ConnectRow(int index, ZrShortcutReceiver* receiver) {
    const zrshortcut::ActionRow& row = zrshortcut::Row(index);
    QShortcut* shortcut = m_shortcuts[index];
    const QString target = QString::fromLatin1(row.target ? row.target : "");
    switch (row.kind) {
        case zrshortcut::OpKind::None:
            return;
        case zrshortcut::OpKind::Action: {
            const QString second = QString::fromLatin1(row.second ? row.second : "");
            connect(
                shortcut, &QShortcut::activated, this,
                [receiver, target, second] {
                    receiver->TriggerAction(target);
                    if (!second.isEmpty()) receiver->TriggerAction(second);
                },
                Qt::DirectConnection);
            return;
        }
        case zrshortcut::OpKind::Menu:
        case zrshortcut::OpKind::MenuThenAction:
            connect(
                shortcut, &QShortcut::activated, this, [receiver, target] { receiver->PopupMenu(target); },
                Qt::DirectConnection);
            // Slots run in the order they were connected and PopupMenu() returns only once the
            // menu has closed, so the action follows the menu.
            if (row.kind == zrshortcut::OpKind::MenuThenAction) {
                const QString second = QString::fromLatin1(row.second);
                connect(
                    shortcut, &QShortcut::activated, this, [receiver, second] { receiver->TriggerAction(second); },
                    Qt::DirectConnection);
            }
            return;
        case zrshortcut::OpKind::Call: {
            const zrshortcut::Call call = row.call;
            connect(
                shortcut, &QShortcut::activated, this, [receiver, call] { receiver->RunCall(call); },
                Qt::DirectConnection);
            return;
        }
    }
}
