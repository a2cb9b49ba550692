#pragma once

#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QTabBar>

#include <functional>

class QDrag;
class QShortcut;

// Starts a drag of a tab out of its bar for an almost vertical move
// upward; shared by both tab bars. True when the base bar's move handling
// is to be skipped (no drag may start from this tab or place).
bool StartTabDragOut(QTabBar* bar, const QPoint& pressPos, const QPoint& pos);
// Runs a tab drag that StartTabDragOut began (it owns the drag). The
// default runs it with the move action; tests replace it, as a real drag
// waits for the button's release. An empty function restores the default.
void SetTabDragRunner(std::function<void(QDrag*)> runner);

// The tab bar of the main tab widget: Ctrl+digit shortcuts, closable and
// movable tabs, a tab menu and the user menu of the window buttons.
class TabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent = nullptr);

    const QList<QShortcut*>& Shortcuts() const { return m_shortcuts; }
    // The pop-up menu shown last, while it lives.
    QMenu* CurrentMenu() const { return m_menu; }
    // The tab a shortcut at list position `position` selects: Ctrl+1 (the
    // first) selects tab 10, Ctrl+2 to Ctrl+0 tabs 1 to 9; -1 for none.
    static int TabOfShortcut(int position);

Q_SIGNALS:
    void newTab();
    void cloneUrl();
    void closeTab(int index);
    void closeOtherTabs(int index);
    void reloadTab(int index);
    void reloadAllTabs();
    void SwitchUserNoLogin();
    void switchUser();
    void exitUser();

public Q_SLOTS:
    void selectTabAction();
    void contextMenuRequested(const QPoint& position);
    // Logged out: SwitchUserNoLogin; else "Switch user" and "Exit" at the
    // global position.
    void userMenuRequested(const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QMenu* NewMenu();

    QList<QShortcut*> m_shortcuts;
    QPointer<QMenu> m_menu;
    QPoint m_pressPos;
};

// The tab bar of the audit window's design tabs: closable, movable tabs and
// a signal when a tab is released outside the current one.
class ZrTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit ZrTabBar(QWidget* parent = nullptr);

Q_SIGNALS:
    void sig_tabDrag(int index, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    QPoint m_pressPos;
};
