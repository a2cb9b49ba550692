#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "deskshell/shell/ZrApp.h"

// Sets the application object's DPI factor while it lives.
class DpiFactorScope {
public:
    explicit DpiFactorScope(double factor) : m_old(ZrApp::GetInstance()->GetDpiScale())
    {
        ZrApp::GetInstance()->SetDpiScale(factor);
    }
    ~DpiFactorScope() { ZrApp::GetInstance()->SetDpiScale(m_old); }
    DpiFactorScope(const DpiFactorScope&) = delete;
    DpiFactorScope& operator=(const DpiFactorScope&) = delete;

private:
    double m_old;
};

// Sends a mouse event at the global position `global` to `target`; returns
// whether the target accepted it.
inline bool SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}
