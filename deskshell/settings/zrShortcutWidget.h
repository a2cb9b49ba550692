#pragma once

#include <functional>

#include "deskshell/shell/ZrDialog.h"

class QContextMenuEvent;
class QShortcutManagement;
class QTreeWidget;
class QTreeWidgetItem;
class ZrMouseSettingWidget;
class ZrWorkspace;
class zrShortcutKeySettingWidget;

// The page on which the user sees and edits the keyboard shortcuts: a tree
// of groups and actions (action, key), a key capture dialog for the current
// row, clearing, restoring the defaults and the middle-mouse settings.
// Every change goes to the manager at once; there is no save step.
class zrShortcutWidget : public ZrDialog {
    Q_OBJECT
public:
    // Gives the document window's workspace (null while none is open).
    using WorkspaceHolder = std::function<ZrWorkspace*()>;

    explicit zrShortcutWidget(QWidget* parent = nullptr);
    ~zrShortcutWidget() override;

    void SetWorkspaceHolder(WorkspaceHolder holder) { m_workspace = std::move(holder); }

    QTreeWidgetItem* CurrentRow() const { return m_currentRow; }
    zrShortcutKeySettingWidget* KeyDialog() const { return m_keyDialog; }
    ZrMouseSettingWidget* MousePage() const { return m_mousePage; }

Q_SIGNALS:
    void settingShortcutMsg(const QString& btn_text, const QString& key_msg);

public Q_SLOTS:
    void setShortcutManagement(QShortcutManagement* manager) { m_manager = manager; }
    // Shows `key` (page form: A+G) in the first row named `msg`.
    void onKeyChanged(const QString& msg, const QString& key);
    // Applies a captured key text to the current row.
    void onkeyPressOk(const QString& msg);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private Q_SLOTS:
    void on_pushButton_new_clicked();
    void on_pushButton_recovery_clicked();
    void on_pushButton_ok_clicked();
    void on_pushButton_close_clicked();
    void on_pushButton_clicked();
    void onitemPressed(QTreeWidgetItem* item, int column);
    void onitemDoublePressed(QTreeWidgetItem* item, int column);
    void actionOneSlot();
    void actionTwoSlot();
    void actionThreeSlot();
    void showMenu(QPoint& point);
    // Stores the mouse page's two flags and hands them to the workspace.
    void onMouseMsg(bool is_mid_home, bool ismid_mode);

private:
    void BuildForm();
    void FillTree();
    void RemoveRowNamed(const QString& text);
    void OpenKeyDialog(QTreeWidgetItem* row);
    // Asks a Yes/No question in the program's message box.
    static bool AskYes(const QString& text);

    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_currentRow = nullptr;
    QShortcutManagement* m_manager = nullptr;
    WorkspaceHolder m_workspace;
    zrShortcutKeySettingWidget* m_keyDialog = nullptr;
    ZrMouseSettingWidget* m_mousePage = nullptr;
};
