#pragma once

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <memory>

#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/shell/zrWebSiteMangement.h"

// Takes the audit window's place in tab 0: the document window with the
// audit window's calls and signals, recording the calls.
class StandInAuditWindow : public DeskShell {
    Q_OBJECT
public:
    // Without designs its design tabs stay hidden, as in the bare window.
    explicit StandInAuditWindow(QWidget* parent) : DeskShell(parent, false) { tabWidget->hide(); }
    QStringList calls;

Q_SIGNALS:
    void closeAppSignals();
    void showSystemSettingSignals();
    void processSupplyChain(qint32 id);
    void openCenterPeople();
    void returnHome();

public Q_SLOTS:
    void showMaximized() { calls << QStringLiteral("showMaximized"); }
    void OnSwitchAccount() { calls << QStringLiteral("OnSwitchAccount"); }
    void OnShowTutorialDlg() { calls << QStringLiteral("OnShowTutorialDlg"); }
};

inline void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline QRect AvailableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The main window against the loopback service, with the stand-in as tab 0
// and a machine whose one network interface has a fixed MAC address.
class MainWindowFixture : public FacadeFixture {
protected:
    static QVector<ZrNetInterfaceInfo> Interface()
    {
        return {ZrNetInterfaceInfo{true, true, false, QStringLiteral("52:54:00:AB:CD:01")}};
    }
    void SetUp() override
    {
        // The data folder the interactive start prepares first.
        ZrApp::GetInstance()->InitDataFolder();
        FacadeFixture::SetUp();
        ZrNetConnect::SetInterfaceSource(&Interface);
        Net()->ReadMachineAddresses();
        QFile::remove(ZrLogin::CredentialsPath());
        ZrApp::GetInstance()->SetAppStatus(false);
        ZrMainTabWidget::SetAuditWindowFactory([](QWidget* parent) { return new StandInAuditWindow(parent); });
        zrWebSiteMangement::GetInstance()->ClearHosts();
        m_dispatch.SetAnswer("LoginIn", FacadeLoginReply("1004", Json::Value(Json::objectValue)));
    }
    void TearDown() override
    {
        DeleteTopLevel<ZrLogin>();
        m_window.reset();
        Drain();
        ZrMainWindow::SetTrayCheck(nullptr);
        ZrMainTabWidget::SetAuditWindowFactory(nullptr);
        QFile::remove(ZrLogin::CredentialsPath());
        ZrNetConnect::SetInterfaceSource(nullptr);
        Net()->ReadMachineAddresses();
        FacadeFixture::TearDown();
    }
    // Deletes the parentless windows of the class (their child windows go
    // with them).
    template <class T>
    static void DeleteTopLevel()
    {
        QList<QPointer<QWidget>> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<T*>(w) && !w->parentWidget()) found.append(w);
        for (const QPointer<QWidget>& w : found) delete w.data();
    }
    ZrMainWindow* NewWindow()
    {
        m_window = std::make_unique<ZrMainWindow>();
        return m_window.get();
    }
    StandInAuditWindow* Audit() const
    {
        return qobject_cast<StandInAuditWindow*>(m_window->TabWidget()->AuditWindow());
    }
    // The visible login dialogs.
    static QList<ZrLogin*> ShownLogins()
    {
        QList<ZrLogin*> list;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* login = qobject_cast<ZrLogin*>(w))
                if (login->isVisible()) list.append(login);
        return list;
    }
    // Runs `action` inside the application's event loop: true when it ended
    // the loop (the program quit), false when the generous guard did.
    static bool Quits(const std::function<void()>& action)
    {
        QTimer::singleShot(0, qApp, action);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(60000);
        return QCoreApplication::exec() == 0;
    }
    static void Drain()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QJsonObject StoredBasic() const
    {
        return QJsonDocument::fromJson(ReadFileBytes(Basic())).object();
    }

    std::unique_ptr<ZrMainWindow> m_window;
};
