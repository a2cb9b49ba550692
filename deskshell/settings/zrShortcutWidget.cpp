/*
 * Lists the actions in a two-column tree and turns the user's edits into shortcut changes. A mouse
 * press on a row makes it m_currentRow, which the key dialog, the context menu and the delete
 * action then work on. A captured text comes back to onkeyPressOk, which takes the key from its
 * previous holder, writes it into the current row and emits settingShortcutMsg; onKeyChanged is
 * the way in for keys set elsewhere. Actions are identified by their displayed, translated names,
 * so the names in the tree, the signal and the manager have to agree. The middle-mouse flags take
 * a separate path, through the mouse page to onMouseMsg.
 */
#include "deskshell/settings/zrShortcutWidget.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/settings/QShortcutManagement.h"
#include "deskshell/settings/ZrMouseSettingWidget.h"
#include "deskshell/settings/ZrShortcutKeyText.h"
#include "deskshell/settings/zrShortcutKeySettingWidget.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

// The tree's groups with their rows; a group's own text is an action too
// (its shortcut pops up the menu), except "Other".
struct TreeGroup {
    // The untranslated source text; QT_TRANSLATE_NOOP only marks it for the translation tools, and
    // FillTree looks it up with tr() when the page is built.
    const char* text;
    std::initializer_list<const char*> rows;
};

// The order here is the order in the tree. A group with an empty list becomes a top-level row
// without children. Lookups by name stop at the first match, so two entries with the same
// translated text could not be told apart.
const TreeGroup kGroups[] = {
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "File"),
     {QT_TRANSLATE_NOOP("zrShortcutWidget", "Open"), QT_TRANSLATE_NOOP("zrShortcutWidget", "New"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Close"), QT_TRANSLATE_NOOP("zrShortcutWidget", "ExportGerber"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Exportodb_Zfiles"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "ExportBOMcoordinates"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "ExportGerberBOMcoordinates"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Exportpdf"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "OutputSMTassemblydrawing"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Recentbrowsingofdocuments"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Signout")}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "Edit"),
     {QT_TRANSLATE_NOOP("zrShortcutWidget", "Addto"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Delete"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Move"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Copy"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Paste"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Rotate")}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "View"),
     {QT_TRANSLATE_NOOP("zrShortcutWidget", "Graphicmode"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Negativeview")}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "Operation"),
     {QT_TRANSLATE_NOOP("zrShortcutWidget", "Areamagnification"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Click"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Boxselection"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Samelayernetwork"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Electricalnetwork"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Polyline"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Measure")}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "Tool"),
     {QT_TRANSLATE_NOOP("zrShortcutWidget", "Impedancecalculation"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Documentcomparison"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Serialplate"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Gongprocesscalculation"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Calculateutilization"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Solderjointstatistics"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Componentsearch"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Openshortcircuitanalysis"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Padoncharacter")}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "BOM"), {}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "Setup"),
     {QT_TRANSLATE_NOOP("zrShortcutWidget", "Parametersetting"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Objectcapture"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Systemsettings"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Proxysettings")}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "Help"),
     {QT_TRANSLATE_NOOP("zrShortcutWidget", "Usingthetutorial"), QT_TRANSLATE_NOOP("zrShortcutWidget", "Forum"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Aboutus"), QT_TRANSLATE_NOOP("zrShortcutWidget", "OnlineService")}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "OnekeyDFManalysis"), {}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "CalculatePCBsize"), {}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "Additionaldocuments"), {}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "Managementofthelayer"), {}},
    {QT_TRANSLATE_NOOP("zrShortcutWidget", "Other"),
     {QT_TRANSLATE_NOOP("zrShortcutWidget", "Viewleft"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Viewright"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Viewup"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Viewdown"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Center"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Zoomin"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Zoomout"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Revoke"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Redo"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Closeallinfluencelayers"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Affectalllayers"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Influenceboardattributelayer"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Openall"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Closeall"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Displaysettings"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Dcodelist"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Drillingformat"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Outputlayer"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Measurementpointtopoint"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Measuresolidtosolid"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Measuringnetworktonetwork"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Alignmentline"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Switchgrablayer"),
      QT_TRANSLATE_NOOP("zrShortcutWidget", "Switchworklayers")}},
};

// The object name is functional: connectSlotsByName ties "pushButton_new" to
// on_pushButton_new_clicked, so renaming one without the other leaves the button dead.
QPushButton* AddShortcutButton(QWidget* parent, QHBoxLayout* row, const char* objectName, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setMinimumWidth(75);
    row->addWidget(button);
    return button;
}

// The first row, depth-first, whose column `column` shows `text`.
QTreeWidgetItem* FirstRowShowing(QTreeWidget* tree, int column, const QString& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(column) == text) return *it;
    // Null means that no row matches, which callers must expect.
    return nullptr;
}

}  // namespace

zrShortcutWidget::zrShortcutWidget(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    // The table still holds this group, but the page does not offer it. It is removed before any
    // row can be pressed, so m_currentRow cannot point to it. The name is compared with the
    // translated row text.
    RemoveRowNamed(QStringLiteral("BOM"));
    setWindowTitle(tr("Shortcut setting"));
    m_tree->setColumnWidth(0, 300);
    // Both dialogs are created without a parent, so Qt does not delete them with this page; the
    // destructor does.
    m_keyDialog = new zrShortcutKeySettingWidget();
    m_mousePage = new ZrMouseSettingWidget();
    connect(m_mousePage, &ZrMouseSettingWidget::writeMsg, this, &zrShortcutWidget::onMouseMsg);
    connect(m_keyDialog, &zrShortcutKeySettingWidget::keyPressOk, this, &zrShortcutWidget::onkeyPressOk);
    // itemPressed fires for the right button too, so the row under the pointer is already current
    // when its context menu opens.
    connect(m_tree, &QTreeWidget::itemPressed, this, &zrShortcutWidget::onitemPressed);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &zrShortcutWidget::onitemDoublePressed);
    // Needs the named buttons, hence after BuildForm.
    QMetaObject::connectSlotsByName(this);
}

zrShortcutWidget::~zrShortcutWidget() {
    delete m_keyDialog;
    delete m_mousePage;
}

void zrShortcutWidget::BuildForm() {
    setObjectName(QStringLiteral("zrShortcutWidget"));
    resize(530, 478);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    outer->addWidget(body);
    auto* inner = new QVBoxLayout(body);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(6);
    inner->setContentsMargins(11, 11, 11, 11);
    m_tree = new QTreeWidget(body);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Item"), tr("Shortcut")});
    inner->addWidget(m_tree);
    FillTree();
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    AddShortcutButton(body, buttons, "pushButton_recovery", tr("Reset"));
    AddShortcutButton(body, buttons, "pushButton", tr("New Mouse"));
    AddShortcutButton(body, buttons, "pushButton_new", tr("New key"));
    AddShortcutButton(body, buttons, "pushButton_ok", tr("Ok"));
    AddShortcutButton(body, buttons, "pushButton_close", tr("Close"));
    inner->addLayout(buttons);
}

void zrShortcutWidget::FillTree() {
    for (const TreeGroup& group : kGroups) {
        // Constructing an item with a parent appends it there and gives the parent ownership, so
        // the pointers need not be kept. The key column starts empty.
        auto* top = new QTreeWidgetItem(m_tree, {tr(group.text), QString()});
        for (const char* row : group.rows) new QTreeWidgetItem(top, {tr(row), QString()});
    }
}

void zrShortcutWidget::RemoveRowNamed(const QString& text) {
    // Deleting an item also takes it and its children out of the tree, and deleting null does
    // nothing when the name is not found. A row that m_currentRow points to must not be removed
    // this way, as the pointer would dangle.
    delete FirstRowShowing(m_tree, 0, text);
}

void zrShortcutWidget::onitemPressed(QTreeWidgetItem* item, int) {
    m_currentRow = item;
}

void zrShortcutWidget::onitemDoublePressed(QTreeWidgetItem* item, int) {
    m_currentRow = item;
    OpenKeyDialog(item);
}

void zrShortcutWidget::OpenKeyDialog(QTreeWidgetItem* row) {
    // The button and the menu can be used before any row has been pressed.
    if (!row) return;
    // The row's present key is the starting text, so the user sees what is about to be replaced.
    m_keyDialog->SetKeyInfo(row->text(0), row->text(1));
    m_keyDialog->show();
}

void zrShortcutWidget::on_pushButton_new_clicked() {
    OpenKeyDialog(m_currentRow);
}

void zrShortcutWidget::actionOneSlot() {
    OpenKeyDialog(m_currentRow);
}

void zrShortcutWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The menu can live on the stack because exec() returns only after it has closed and the
    // chosen slot has run.
    QMenu menu;
    connect(menu.addAction(QStringLiteral("add key shortcut")), &QAction::triggered, this,
            &zrShortcutWidget::actionOneSlot);
    connect(menu.addAction(QStringLiteral("add mouse shortcut")), &QAction::triggered, this,
            &zrShortcutWidget::actionTwoSlot);
    connect(menu.addAction(QStringLiteral("delete")), &QAction::triggered, this, &zrShortcutWidget::actionThreeSlot);
    menu.exec(event->globalPos());
}

void zrShortcutWidget::showMenu(QPoint&) {}

void zrShortcutWidget::actionThreeSlot() {
    if (!m_currentRow) return;
    m_currentRow->setText(1, QString());
    // An empty key tells the receiver that the action has lost its shortcut; the row is cleared
    // here at once.
    Q_EMIT settingShortcutMsg(m_currentRow->text(0), QString());
}

void zrShortcutWidget::onKeyChanged(const QString& msg, const QString& key) {
    // A name without a row, such as the group removed in the constructor, is ignored. PageForm
    // gives the "A+G" form, which onkeyPressOk relies on when it searches the key column.
    if (QTreeWidgetItem* row = FirstRowShowing(m_tree, 0, msg)) row->setText(1, zrshortcut::PageForm(key));
}

bool zrShortcutWidget::AskYes(const QString& text) {
    ZrMessageBox box;
    box.setText(text);
    box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    // Only an explicit Yes counts; every other result is a refusal.
    return box.exec() == QMessageBox::Yes;
}

void zrShortcutWidget::onkeyPressOk(const QString& msg) {
    qDebug().noquote() << QStringLiteral("key == ") + msg;
    // An empty capture changes nothing: "delete" is the way to clear a row.
    if (!m_currentRow || msg.isEmpty()) return;
    const QString name = m_currentRow->text(0);
    // Compared as key sequences, so that a multi-key sequence held as "A,G"
    // is found for the captured "A+G".
    const int holder = m_manager ? m_manager->FindHolder(msg) : -1;
    if (holder >= 0) {
        // A refusal returns before anything has changed, so both actions keep their keys and the
        // capture is dropped.
        if (!AskYes(tr("Repeat are you sure?"))) return;
        // Through the manager, so that the other action's shortcut, its
        // stored value and its row all end empty.
        m_manager->setShortcutKey(zrshortcut::TranslatedName(holder), QString());
        // The map is keyed by the normalised text, so the captured form has to be converted before
        // the entry can be found.
        m_manager->keyMap.remove(zrshortcut::NormaliseKeyText(msg));
    }
    // Clears a row that still displays the key, for instance when no manager is set. This must
    // come before the new text is written: if "Open" shows Ctrl+O and Ctrl+O is captured for it
    // again, its cell is emptied here and filled by the next line, whereas the reverse order could
    // blank the row just set.
    if (QTreeWidgetItem* shown = FirstRowShowing(m_tree, 1, zrshortcut::PageForm(msg))) shown->setText(1, QString());
    m_currentRow->setText(1, msg);
    // Emitted last, when the previous holder has already given up the key.
    Q_EMIT settingShortcutMsg(name, m_currentRow->text(1));
}

void zrShortcutWidget::on_pushButton_recovery_clicked() {
    if (!AskYes(tr("Restore default?"))) return;
    // The ":/" path names a file built into the program's Qt resources. No row is rewritten here,
    // and without a manager a confirmed reset changes nothing.
    if (m_manager) m_manager->LoadShortcuts(QStringLiteral(":/data/shortcut_default.ini"));
}

void zrShortcutWidget::on_pushButton_clicked() {
    // Both flags are read afresh on each opening, so the page starts from the stored state and not
    // from what it last displayed. Note the argument order below: home first, then mode.
    const bool mode = QShortcutManagement::ReadFlag(QString::fromLatin1(QShortcutManagement::kModeFlag));
    const bool home = QShortcutManagement::ReadFlag(QString::fromLatin1(QShortcutManagement::kHomeFlag));
    m_mousePage->SetMouseState(home, mode);
    m_mousePage->show();
}

void zrShortcutWidget::actionTwoSlot() {
    // The mouse flags belong to no row, so this menu entry does the same as the "New Mouse" button
    // and ignores the current row.
    on_pushButton_clicked();
}

void zrShortcutWidget::onMouseMsg(bool is_mid_home, bool ismid_mode) {
    // Stored first and in every case, so the choice is kept even when no document is open.
    QShortcutManagement::WriteFlag(QString::fromLatin1(QShortcutManagement::kHomeFlag), is_mid_home);
    QShortcutManagement::WriteFlag(QString::fromLatin1(QShortcutManagement::kModeFlag), ismid_mode);
    // The holder is asked each time because the open document can change. An unset holder must be
    // tested first, as calling an empty std::function throws.
    ZrWorkspace* workspace = m_workspace ? m_workspace() : nullptr;
    if (workspace) workspace->SetMidMouse(is_mid_home, ismid_mode);
}

void zrShortcutWidget::on_pushButton_ok_clicked() {
    // Edits were passed on as they were made, so Ok has nothing left to commit and Close nothing
    // to undo.
    close();
}

void zrShortcutWidget::on_pushButton_close_clicked() {
    close();
}
