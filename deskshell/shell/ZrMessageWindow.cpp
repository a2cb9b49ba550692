/*
 * Turns workspace messages into status texts, measure updates and selection refreshes of one
 * document window. A message from another thread goes through OnQueued, which posts DeliverQueued
 * to the window's thread; Handle then picks the action by message code. Texts and selection counts
 * leave as signals of the window's winMsg, while measure results are written into the window
 * itself.
 */
#include "deskshell/shell/ZrMessageWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>

#include "auditcore/workspace/ZrMessages.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/DeskShell.h"

ZrMessageWindow::ZrMessageWindow(DeskShell* window) : m_window(window) {}

ZrMessageWindow::~ZrMessageWindow() = default;

void ZrMessageWindow::OnQueued() {
    // The window outlives its message target; the call runs on its thread.
    QMetaObject::invokeMethod(m_window, [this] { DeliverQueued(); }, Qt::QueuedConnection);
}

void ZrMessageWindow::Handle(const platform::Message& message) {
    // Cleared first, so a code handled here leaves LastHandledByHook false even if the hook
    // handled the message before it.
    m_hookHandled = false;
    ZrWinMsg* bridge = m_window->winMsg;
    switch (message.code) {
        case zrmsg::kClearStatus:
            if (bridge) Q_EMIT bridge->SetLabel(QString());
            return;
        case zrmsg::kMeasureDone:
        case zrmsg::kMeasureLive:
            if (message.points) {
                const auto& p = *message.points;
                m_window->measureFrom = AcGePoint2d(p[0].x, p[0].y);
                m_window->measureTo = AcGePoint2d(p[1].x, p[1].y);
            }
            // Runs with or without points in the message; without them the earlier measureFrom and
            // measureTo stay in place.
            m_window->ShowMeasureText(message.code == zrmsg::kMeasureLive);
            return;
        case zrmsg::kMeasureAgain:
            // An empty status means no text to refresh, so a cleared status stays cleared.
            if (m_window->StatusText().isEmpty()) return;
            m_window->ShowMeasureText(false);
            return;
        case zrmsg::kStatusText:
            // A message without text empties the label, just as kClearStatus does.
            if (bridge) Q_EMIT bridge->SetLabel(message.text ? QString::fromStdWString(*message.text) : QString());
            return;
        case zrmsg::kSelectionChanged:
            if (bridge) Q_EMIT bridge->UpdateSelCnt();
            return;
        case zrmsg::kOperationReplaced:
            m_window->OnMeasureStateChanged();
            return;
        case zrmsg::kSecondCorner:
            if (bridge)
                Q_EMIT bridge->SetLabel(
                    QCoreApplication::translate("DeskShell", "Click the second point or press Esc to exit"));
            return;
        default:
            m_hookHandled = m_window->OnWorkspaceMessage(message);
            return;
    }
}
