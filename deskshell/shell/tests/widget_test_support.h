#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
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

// Answers every message box that runs modally while it lives with
// `answer` (OK unless told), keeping the texts.
class ModalBoxAnswerer {
public:
    explicit ModalBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->button(answer)) return;
            texts.append(box->text().trimmed());
            box->button(answer)->click();
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};
