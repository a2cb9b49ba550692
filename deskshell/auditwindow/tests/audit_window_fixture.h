#pragma once

// An audit window on the screen with a program folder of its own (the rule
// file "sys.json" the test writes), a logged-in user from the facade's login
// state, and helpers that open the hand-written 25 x 15 mm board, run the
// DFM check and answer the modal message boxes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/auditwindow/ZrAnalysisThread.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/auditwindow/tests/analysis_fixture.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/tests/widget_test_support.h"
#include "deskshell/testsupport/EventWaits.h"

namespace auditwin {

// Saves a picture of the widget as `name`.png in `folder`; on an X screen the
// board's own window is part of the picture.
inline void SaveWindowPicture(QWidget* widget, const QString& folder, const char* name) {
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    const bool onScreen = QGuiApplication::platformName() == QLatin1String("xcb");
    const QPixmap picture = onScreen ? widget->screen()->grabWindow(widget->winId()) : widget->grab();
    EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
}

// Answers every modal message box with OK while it lives, keeping the texts.
using BoxAnswerer = ModalBoxAnswerer;

// The run time of the slow item and how often it ran to its end.
inline std::atomic<int> slowMs{0};
inline std::atomic<int> slowCompleted{0};
inline std::atomic<int> slowStarted{0};

// An item that takes slowMs and gives up early when interrupted.
class SlowItem : public analysisfix::FakeItem {
public:
    explicit SlowItem(ZrAuditContext* context)
        : FakeItem(context, QStringLiteral("Slow checks"), QStringLiteral("Slow"), QString(), 1, 2, slowMs.load()) {}
    void Run() override {
        ++slowStarted;
        FakeItem::Run();
        if (state == 1) ++slowCompleted;
    }
};

inline ZrAuditItem* CreateSlowItem(ZrAuditContext* context) { return new SlowItem(context); }

// A rule element {"key": {"action": action}}.
inline QJsonObject Rule(const char* key, const QJsonValue& action) {
    return QJsonObject{{QLatin1String(key), QJsonObject{{"action", action}}}};
}

// The facade talks to the loopback dispatch service, so the result panel's
// valuation requests stay on this machine.
class AuditWindowTest : public FacadeFixture {
protected:
    void SetUp() override {
        FacadeFixture::SetUp();
        ASSERT_TRUE(m_work.isValid());
        QDir().mkpath(ProgramDir());
        if (ZrApp::GetInstance()->GetDataPath().isEmpty()) ZrApp::GetInstance()->InitDataFolder();
        ZrApp::GetInstance()->SetAppStatus(false);
        ZrNetConnect::GetInstance()->SetLoginState(1);
        ZrWorkspace::setInterrupt(false);
        slowMs = 0;
        slowCompleted = 0;
        slowStarted = 0;
    }
    void TearDown() override {
        window.reset();
        ZrWorkspace::setInterrupt(false);
        registerAuditItems();
        FacadeFixture::TearDown();
    }

    QString ProgramDir() const { return m_work.path() + QStringLiteral("/program"); }
    QString BoardDir() const { return m_work.path() + QStringLiteral("/board"); }
    static QString DataDir() { return ZrApp::GetInstance()->GetDataPath(); }

    void WriteRules(const QJsonArray& elements) const {
        QFile file(ProgramDir() + QStringLiteral("/sys.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{"ZiviDuzor", QJsonObject{{"1oz", elements}}}}).toJson());
    }
    static void WriteParameters(const QByteArray& json) {
        QDir().mkpath(DataDir());
        QFile file(DataDir() + QStringLiteral("/parameters.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    // A new main-window page (or detached window) that reads the program folder.
    ZrAuditWidget* Make(bool detached = false) {
        window.reset(new ZrAuditWidget(nullptr, detached));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        PointAtProgram(window.get());
        // The question before a run clears the undo history, answered.
        window->askClearUndo = [this](const QString& text) {
            undoQuestions << text;
            return clearUndoAnswer;
        };
        return window.get();
    }
    void PointAtProgram(ZrAuditWidget* w) const {
        w->winMsg->appDir = ProgramDir();
        for (ZrGLWidget* view : w->views) view->winMsg->appDir = ProgramDir();
    }
    void Show(ZrAuditWidget* w) const {
        w->resize(1280, 820);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, eventwaits::kHangMs));
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->winMsg->workspace->GetActiveContext() != nullptr; }, eventwaits::kHangMs));
    }
    ZrGLWidget* View(ZrAuditWidget* w = nullptr) const { return (w ? w : window.get())->GetCurrentGLWidget(); }
    ZrStep* Step(ZrAuditWidget* w = nullptr) const {
        ZrJob* job = View(w)->winMsg->workspace->GetCurJob();
        return job ? job->GetWorkStep() : nullptr;
    }
    // Opens the hand-written board in the current tab and waits for the load.
    void OpenBoard(ZrAuditWidget* w = nullptr, bool outline = true) {
        w = w ? w : window.get();
        const QString folder = BoardDir() + QString::number(++m_boards);
        QDir().mkpath(folder);
        analysisfix::WriteBoardSet(folder);
        if (!outline) QFile::remove(folder + QStringLiteral("/demo.gko"));
        ZrGLWidget* view = View(w);
        QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
        QStringList names{QStringLiteral("demo.gtl"), QStringLiteral("demo.drl")};
        if (outline) names << QStringLiteral("demo.gko");
        view->OpenFileUrl(loadfix::FileUrls(folder, names));
        ASSERT_TRUE(done.wait(60000));
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->winMsg->ready && !view->IsLoading(); }, eventwaits::kHangMs));
        QCoreApplication::processEvents();
        ASSERT_NE(Step(w), nullptr);
    }
    // Opens a copy of the bundled sample board, whose outline the finder
    // recognises, in the current tab.
    void OpenSample(ZrAuditWidget* w = nullptr) {
        w = w ? w : window.get();
        const QString source = QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/samples/arduino-uno");
        const QString folder = m_work.path() + QStringLiteral("/sample") + QString::number(++m_boards);
        QDir().mkpath(folder);
        QStringList names;
        for (const QString& name : QDir(source).entryList(QStringList{QStringLiteral("arduino-uno.*")}, QDir::Files)) {
            ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
            names << name;
        }
        ZrGLWidget* view = View(w);
        QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
        view->OpenFileUrl(loadfix::FileUrls(folder, names));
        ASSERT_TRUE(done.wait(120000));
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->winMsg->ready && !view->IsLoading(); }, 60000));
        QCoreApplication::processEvents();
        ASSERT_NE(Step(w), nullptr);
    }
    // Makes the slow item stand for "MinLineWidth" (after the window
    // entered the real creators).
    static void UseSlowItem(int ms) {
        slowMs = ms;
        auditItemRegistry.insert(QStringLiteral("MinLineWidth"), &CreateSlowItem);
    }
    // A shown window with the board open and a run of the slow item (as
    // "MinLineWidth") under way.
    ZrAuditWidget* StartSlowRun(int ms) {
        ZrAuditWidget* w = Make();
        Show(w);
        OpenBoard(w);
        WriteRules({Rule("MinLineWidth", 1)});
        UseSlowItem(ms);
        w->OnShowAuditPreDlg();
        EXPECT_TRUE(QTest::qWaitFor([] { return slowStarted.load() == 1; }, 60000));
        return w;
    }
    // Waits until the window's run ended and its end was handled.
    static bool WaitRunEnd(ZrAuditWidget* w) {
        return QTest::qWaitFor([w] { return !w->RunInProgress() && w->RunView() == nullptr; }, 120000);
    }

    std::unique_ptr<ZrAuditWidget> window;
    QStringList undoQuestions;
    bool clearUndoAnswer = true;
    QTemporaryDir m_work;
    int m_boards = 0;
};

}  // namespace auditwin
