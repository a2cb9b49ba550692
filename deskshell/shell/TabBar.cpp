/*
 * Both tab bars record where a left press began and hand later moves to one function, which either
 * starts a drag out of the bar, blocks the move or lets the base class reorder the tabs. The main
 * bar also turns shortcuts and menu entries into signals, leaving reloading, cloning and user
 * switching to whoever is connected. The second bar instead reports a release outside its current
 * tab. The press must reach the bar first, as the moves are measured from it.
 */
#include "deskshell/shell/TabBar.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QShortcut>
#include <QUrl>

#include "deskshell/net/ZrNetConnect.h"

namespace {

std::function<void(QDrag*)>& DragRunner()
{
    // Built at the first call, so it can be set before any tab bar exists.
    static std::function<void(QDrag*)> runner;
    return runner;
}

}  // namespace

void SetTabDragRunner(std::function<void(QDrag*)> runner)
{
    DragRunner() = std::move(runner);
}

// The two results steer the caller: true drops the move, false passes it to the base bar, even
// after a drag has just run.
bool StartTabDragOut(QTabBar* bar, const QPoint& pressPos, const QPoint& pos)
{
    const int dx = pos.x() - pressPos.x();
    const int dy = pos.y() - pressPos.y();
    const int current = bar->currentIndex();
    // The tabs at index 0 and 1 stay where they are, and an empty bar has nothing to move.
    if (current == 0 || current == 1 || bar->count() == 0) return true;
    const QRect first = bar->tabRect(0);
    if (first.contains(pos)) return true;
    const int hovered = bar->tabAt(pos);
    // Keeps a tab from being pushed into the first place. With tabs 120 wide, the first ends at
    // 119 and the third starts at 240; hovering the third after moving 130 sideways gives 240 -
    // 130 = 110, which is below 119, so the move is dropped.
    if (hovered >= 0 && bar->tabRect(hovered).left() - qAbs(dx) < first.right()) return true;
    // Upward is negative y: a move of dx 1, dy -15 passes with a start distance of 10, while dx 3
    // is left to reordering.
    if (qAbs(dx) + qAbs(dy) > QApplication::startDragDistance() && qAbs(dx) <= 2 && dy < -10) {
        auto* mime = new QMimeData;
        mime->setUrls({bar->tabData(current).toUrl()});
        mime->setText(bar->tabText(current));
        mime->setData(QStringLiteral("action"), QByteArrayLiteral("tab-reordering"));
        auto* drag = new QDrag(bar);
        // The drag takes ownership of the mime data, so it is not deleted here.
        drag->setMimeData(mime);
        if (DragRunner()) DragRunner()(drag);
        else drag->exec(Qt::MoveAction);
        // A replaced runner must not delete the drag itself, as it is released here in either
        // case.
        drag->deleteLater();
    }
    return false;
}

TabBar::TabBar(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("tabwidget"));
    setStyleSheet(QStringLiteral(
        "QTabBar::tab{width:120px;height:20px;min-width:25px;font-size:13px;color:black;"
        "background-color:rgb(183,183,183);border-image:url(:/icon/img/title_bar_img/shap_normal.png);}"
        "QTabBar::tab:selected{border-image:url(:/icon/img/title_bar_img/tab_active.png);}"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TabBar::contextMenuRequested);
    setAcceptDrops(true);
    for (int i = 1; i <= 10; ++i) {
        // The remainder turns the tenth shortcut into Ctrl+0. The order of this list is what
        // TabOfShortcut maps from.
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(i % 10)), this);
        m_shortcuts.append(shortcut);
        connect(shortcut, &QShortcut::activated, this, &TabBar::selectTabAction);
    }
    setTabsClosable(true);
    connect(this, &QTabBar::tabCloseRequested, this, &TabBar::closeTab);
    setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
    setMovable(true);
}

int TabBar::TabOfShortcut(int position)
{
    if (position < 0) return -1;
    return position == 0 ? 10 : position;
}

void TabBar::selectTabAction()
{
    // A call that no shortcut triggered finds position -1, which TabOfShortcut passes through, and
    // the tab stays as it is.
    const int position = m_shortcuts.indexOf(qobject_cast<QShortcut*>(sender()));
    const int tab = TabOfShortcut(position);
    if (tab >= 0 && tab < count()) setCurrentIndex(tab);
}

QMenu* TabBar::NewMenu()
{
    // Replaces a menu that is still open. A closed one deletes itself, and the guarded pointer is
    // then null.
    if (m_menu) m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    return m_menu;
}

void TabBar::contextMenuRequested(const QPoint&)
{
    QMenu* menu = NewMenu();
    // popup returns at once, so the index is captured by value: the entry reloads the tab that was
    // current when the menu opened.
    const int index = currentIndex();
    menu->addAction(tr("Reload Tab"), this, [this, index] { Q_EMIT reloadTab(index); });
    menu->addAction(tr("Reload All Tabs"), this, &TabBar::reloadAllTabs);
    menu->addAction(tr("Clone url"), this, &TabBar::cloneUrl);
    menu->popup(QCursor::pos());
}

void TabBar::userMenuRequested(const QPoint& globalPosition)
{
    if (ZrNetConnect::GetInstance()->GetLoginState() != 1) {
        Q_EMIT SwitchUserNoLogin();
        return;
    }
    QMenu* menu = NewMenu();
    menu->addAction(tr("Switch user"), this, &TabBar::switchUser);
    menu->addAction(tr("Exit"), this, &TabBar::exitUser);
    menu->popup(globalPosition);
}

void TabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) m_pressPos = event->pos();
    QTabBar::mousePressEvent(event);
}

void TabBar::mouseMoveEvent(QMouseEvent* event)
{
    // The test is for the left button alone; a move with a second button held goes to the base
    // bar.
    if (event->buttons() == Qt::LeftButton && StartTabDragOut(this, m_pressPos, event->pos())) {
        event->ignore();
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

ZrTabBar::ZrTabBar(QWidget* parent) : QTabBar(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);
    setTabsClosable(true);
    setMovable(true);
    setSelectionBehaviorOnRemove(QTabBar::SelectPreviousTab);
}

void ZrTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->pos();
    }
    QTabBar::mousePressEvent(event);
}

void ZrTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton && StartTabDragOut(this, m_pressPos, event->pos())) return;
    QTabBar::mouseMoveEvent(event);
}

void ZrTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        // Sent before the base bar sees the release, so the index is the one the tab has at that
        // moment.
        if (!tabRect(currentIndex()).contains(event->pos())) Q_EMIT sig_tabDrag(currentIndex(), event->pos());
    }
    // The base bar ends its own tab move on the release.
    QTabBar::mouseReleaseEvent(event);
}
