#pragma once
// One desktop session of an end-to-end flow: the local service started by
// the program's own interactive start on loopback ports it picks, the real main
// window, and the means a user has (typing, clicks on menus, buttons and
// the board view, answers to dialogs). Every step leaves a picture in the
// build tree, and a failing check names its step and picture.
//
// Each flow runs in a process of its own under Xvfb: the test started by a
// runner re-starts itself with a filter for that one flow (its own home,
// service data and user folders, given by the test main), so that one flow's
// failure or leftovers never meet another's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <string>

#include <unistd.h>

#include "auditcore/workspace/ZrWorkspace.h"
#include "geometry/AcGePoint2d.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/BoardKitManage.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrLocalService.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "programs/service/tests/desktop_fixture.h"

namespace desktop {

inline const char* const kFlowVariable = "PELLORA_DESKTOP_FLOW";

using desktopfix::kWaitMs;
using desktopfix::Shown;

// The visible message box (the program's boxes show a standard one inside).
inline QMessageBox* ShownBox() { return Shown<QMessageBox>(); }

// Runs `answer` on the first visible window of class T within `ms`, from
// the event loop: modal dialogs block the click that opened them.
template <class T>
void WhenShown(const std::function<void(T*)>& answer, int ms = kWaitMs) {
    auto* timer = new QTimer(qApp);
    auto left = std::make_shared<int>(ms / 20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, left] {
        T* found = Shown<T>();
        if (found || --*left <= 0) {
            timer->stop();
            timer->deleteLater();
        }
        if (found) answer(found);
    });
    timer->start(20);
}

// Clicks the box's button `button` once a box is shown; keeps its text.
inline void AnswerBox(QMessageBox::StandardButton button, QString* text = nullptr, int ms = kWaitMs) {
    WhenShown<QMessageBox>(
        [button, text](QMessageBox* box) {
            if (text) *text = box->text().trimmed();
            if (QAbstractButton* b = box->button(button)) QTest::mouseClick(b, Qt::LeftButton);
        },
        ms);
}

// Answers the next box with its first button of `buttons` and keeps its text.
inline void AnswerWith(std::initializer_list<QMessageBox::StandardButton> buttons, QString* text) {
    const QList<QMessageBox::StandardButton> list(buttons);
    WhenShown<QMessageBox>([list, text](QMessageBox* box) {
        if (text) *text = box->text().trimmed();
        for (QMessageBox::StandardButton b : list)
            if (QAbstractButton* button = box->button(b)) return QTest::mouseClick(button, Qt::LeftButton);
    });
}

// Collects the text of every message box shown meanwhile and answers it
// with its first button; `picture`, when given, is called first (a step's
// picture of the box).
class BoxAnswers {
public:
    explicit BoxAnswers(std::function<void()> picture = {}) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, picture] {
            QMessageBox* box = m_answering ? nullptr : ShownBox();
            if (!box) return;
            m_answering = true;
            texts << box->text().trimmed();
            if (picture) picture();
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
            m_answering = false;
        });
        m_timer.start(50);
    }
    QString Said() const { return texts.join(QStringLiteral(" | ")); }
    QStringList texts;

private:
    QTimer m_timer;
    // The picture waits in an event loop of its own, where the timer fires.
    bool m_answering = false;
};

// Starts this same test program for one flow under Xvfb (with a window
// manager when the machine has one) and reports its output when it fails.
inline void RunFlowInOwnProcess() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFlowVariable), QStringLiteral("1"));
    QString program = QCoreApplication::applicationFilePath();
    QStringList args{filter};
    if (!QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The board view draws through OSMesa into a backing store: no window
        // needs GLX. Qt's GLX integration would load Mesa's DRI driver,
        // which keeps an allocation at exit and is unloaded before the leak
        // checker of the sanitized build could name it.
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        // Nothing waits for the window manager: it takes over the windows
        // that are mapped when it starts.
        const QString script =
            QStringLiteral("if command -v evilwm >/dev/null; then evilwm >/dev/null 2>&1 & fi; exec \"$@\"");
        args = QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1000x24"),
                           QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), program, filter};
        program = QStringLiteral("xvfb-run");
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, args);
    ASSERT_TRUE(child.waitForStarted(kWaitMs)) << program.toStdString();
    const bool ended = child.waitForFinished(280000);
    const QByteArray output = child.readAll();
    if (!ended) child.kill();
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the flow's own process failed:\n" << output.toStdString();
    // A flow that skipped in its process skips here, with its reason.
    if (ended && child.exitCode() == 0 && output.contains("[  SKIPPED ]")) {
        const int at = output.indexOf("Skipped");
        GTEST_SKIP() << output.mid(at, output.indexOf('\n', output.indexOf('\n', at) + 1) - at).toStdString();
    }
}

inline bool InFlowProcess() { return qEnvironmentVariableIsSet(kFlowVariable); }

// Inside the flow's process: the flow itself; outside: its process.
#define DESKTOP_FLOW(suite, name)                                  \
    class suite##_##name##_Flow : public ::desktop::Session {      \
    public:                                                        \
        void Run();                                                \
    };                                                             \
    TEST(suite, name) {                                            \
        if (!::desktop::InFlowProcess()) {                         \
            ::desktop::RunFlowInOwnProcess();                      \
            return;                                                \
        }                                                          \
        suite##_##name##_Flow flow;                                \
        flow.Begin(#suite "_" #name);                              \
        if (!::testing::Test::HasFatalFailure()) flow.Run();       \
        flow.End();                                                \
    }                                                              \
    void suite##_##name##_Flow::Run()

class Session {
public:
    virtual ~Session() = default;

    // The interactive start, which starts the local service on ports of the
    // service's choice.
    void Begin(const QString& flow);
    void End();

    // Waits until what was done shows: no event, repaint or answer of the
    // window system left to handle and the board view done drawing, for
    // at most `ms`; false when that time ran out.
    bool Settle(int ms = kWaitMs);
    // Saves the picture of the step, once settled, and makes it the step
    // that failures name.
    QString Step(const QString& name);
    // "step N 'name', picture PATH": for the messages of failed checks.
    std::string At() const;

    // Types into the login dialog and clicks "Login"; true when logged in.
    // The first login's tutorial is skipped as a user who knows the program
    // skips it.
    bool LogIn(const QString& email, const QString& password, bool remember);
    void SkipTutorial();
    // Clicks the menu's title in the window's menu bar, then its action.
    void ClickMenu(QMenuBar* bar, QMenu* menu, QAction* action);
    // Clicks the toolbar button of the action.
    void ClickTool(QAction* action);
    // File ▸ Open, answered in the file dialog by typing the names of files
    // of `folder` (one name, or several as the dialog takes them).
    void OpenThroughDialog(const QString& folder, const QStringList& names);
    // Answers the next file dialog by typing the names in `folder`.
    void AnswerFileDialog(const QString& folder, const QStringList& names);
    // Drags the file or folder from a file manager onto the window.
    void DropOnWindow(const QString& path);
    // Opens the files and waits until the design is ready.
    bool OpenAndWait(const QString& folder, const QStringList& names);

    // File ▸ New, then the files opened in the new tab as above.
    bool OpenInNewTab(const QString& folder, const QStringList& names);
    // Setting ▸ Shortcut Setting: double-clicks the row named `row`, presses
    // the key in the key dialog, "OK", and closes the settings with "Ok".
    void AssignShortcut(const QString& row, Qt::Key key, Qt::KeyboardModifiers modifiers);
    // Presses the key in the board view, where the user's keys go.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers);

    // The pixel of the board view (its own coordinates) over a board point.
    QPoint ViewPointOf(const AcGePoint2d& board) const;
    // The board point under a pixel of the board view.
    AcGePoint2d BoardPointAt(const QPoint& at) const;
    // A left click on the board view, waited for as the view takes it (a
    // click is told from a double click after a short delay).
    void ClickBoard(const QPoint& at);

    ZrAuditWidget* Audit() const;
    ZrGLWidget* View() const;
    ZrJob* Job() const;
    // The board view's last frame.
    QImage Frame() const;
    // The picture of the main window with the board view's frame in place.
    QImage WindowPicture() const;

    static QString Sample() { return QString::fromUtf8(PELLORA_SOURCE_DIR) + "/samples/arduino-uno"; }
    static QStringList SampleNames();

    QPointer<ZrMainWindow> window;
    QTemporaryDir work;

private:
    void WriteSettings();
    QString m_flow;
    QString m_step;
    QString m_picture;
    int m_steps = 0;
};

}  // namespace desktop
