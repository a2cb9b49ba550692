// The interactive start through the facade: the main window shown at once,
// the login dialog over it unless the automatic login succeeded, and the
// pending update honoured first.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/settings/QShortcutManagement.h"
#include "deskshell/shell/BoardKitManage.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrCredentialsFile.h"
#include "deskshell/shell/tests/main_window_fixture.h"
#include "deskshell/testsupport/EventWaits.h"

namespace {

class InteractiveStart : public MainWindowFixture {
protected:
    void TearDown() override
    {
        DeleteTopLevel<ZrMainWindow>();
        // Only the test that put a dummy updater beside the test program
        // removes it: the cases run as processes of their own side by side,
        // and another case must not take it away while it is being started.
        if (m_wroteUpdater) QFile::remove(Updater());
        MainWindowFixture::TearDown();
    }
    static ZrMainWindow* StartedWindow()
    {
        ZrMainWindow* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<ZrMainWindow*>(w)) found = window;
        return found;
    }
    static QString Updater() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Update"); }
    void StoreCredentials()
    {
        ASSERT_TRUE(zrcredentials::Save(ZrLogin::CredentialsPath(), Net()->GetMacAddress(),
                                        {QStringLiteral("erin"), QStringLiteral("pw-erin"), true}));
    }
    void AnswerLogin(const char* code)
    {
        Json::Value data(Json::objectValue);
        if (std::string(code) == "0") data["token"] = "TOKEN-S";
        m_dispatch.SetAnswer("LoginIn", FacadeLoginReply(code, data));
    }
    static void Shoot(QWidget* window, const char* name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/shots");
        QDir().mkpath(folder);
        window->grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }
    bool m_wroteUpdater = false;
};

TEST_F(InteractiveStart, AutomaticLoginThatSucceedsShowsTheWindowWithoutDialog)
{
    StoreCredentials();
    AnswerLogin("0");
    BoardKitManage::GetInstance()->ShowNoLoginWidget();
    ZrMainWindow* window = StartedWindow();
    ASSERT_NE(window, nullptr);
    Drain();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DFM"));
    EXPECT_TRUE(ShownLogins().isEmpty());
    EXPECT_EQ(Net()->GetLoginState(), 1);
    EXPECT_EQ(window->TabWidget()->LoginButton()->text(), QStringLiteral("erin"));
    EXPECT_EQ(window->TabWidget()->tabText(0), QStringLiteral("Desgin DFM"));
    EXPECT_TRUE(window->HeartbeatTimer()->isActive());
    Shoot(window, "main_window_logged_in.png");
}

TEST_F(InteractiveStart, AutomaticLoginThatFailsShowsTheModalDialogOverTheVisibleWindow)
{
    StoreCredentials();
    AnswerLogin("1004");
    BoardKitManage::GetInstance()->ShowNoLoginWidget();
    ZrMainWindow* window = StartedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QList<ZrLogin*> shown = ShownLogins();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0]->isModal());
    EXPECT_EQ(window->TabWidget()->LoginButton()->text(), QStringLiteral("Login"));
    Shoot(window, "main_window_logged_out.png");
    // Logging in through it refreshes the login text.
    AnswerLogin("0");
    shown[0]->Form().lineEdit->setText(QStringLiteral("erin"));
    shown[0]->Form().lineEdit_2->setText(QStringLiteral("pw-erin"));
    shown[0]->Form().btn_ok->click();
    Drain();
    EXPECT_TRUE(ShownLogins().isEmpty());
    EXPECT_EQ(window->TabWidget()->LoginButton()->text(), QStringLiteral("erin"));
}

TEST_F(InteractiveStart, APendingUpdateStartsTheUpdaterFirst)
{
    const QString marker = m_dir.path() + QStringLiteral("/updater-ran");
    m_wroteUpdater = true;
    WriteFileBytes(Updater(), ("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
    QFile::setPermissions(Updater(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteBasic(R"({"UpdateState": 1, "keep": 3})");

    EXPECT_FALSE(BoardKitManage::GetInstance()->GetLoginWidget());
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(marker) && clock.elapsed() < eventwaits::kHangMs) QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(StoredBasic().value("UpdateState").toInt(-1), 0);
    EXPECT_EQ(StoredBasic().value("keep").toInt(), 3);
    EXPECT_EQ(StartedWindow(), nullptr);

    // The second call starts the interface: the dialog first, not modal.
    EXPECT_TRUE(BoardKitManage::GetInstance()->GetLoginWidget());
    ZrMainWindow* window = StartedWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    const QList<ZrLogin*> shown = ShownLogins();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0]->isModal());
}

TEST_F(InteractiveStart, AnUnreadableSettingsFileStartsNormally)
{
    QDir().mkpath(Basic());
    EXPECT_TRUE(BoardKitManage::GetInstance()->GetLoginWidget());
    EXPECT_NE(StartedWindow(), nullptr);
    EXPECT_TRUE(QFileInfo(Basic()).isDir());
    QDir(Basic()).removeRecursively();
}

// Answers every modal message box with OK, keeping its text; the first is
// shot over the window it belongs to.
class NoticeAnswerer {
public:
    explicit NoticeAnswerer(const QString& shot) : m_shot(shot)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }
    QStringList texts;

private:
    void Answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->button(QMessageBox::Ok)) return;
        if (texts.isEmpty()) Shoot(box);
        texts.append(box->text().trimmed());
        box->button(QMessageBox::Ok)->click();
    }
    void Shoot(QWidget* box) const
    {
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ZrMainWindow*>(w) && w->isVisible()) window = w;
        if (!window) window = box;
        QPixmap picture = window->grab();
        QPainter painter(&picture);
        painter.drawPixmap(box->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), box->grab());
        painter.end();
        QDir().mkpath(QFileInfo(m_shot).absolutePath());
        picture.save(m_shot);
    }
    QString m_shot;
    QTimer m_timer;
};

// A damaged settings file of the user's is read as far as it is sound and
// told of once, in the window: those read before the window showed (the
// stored geometry in "basic.json", the shortcut file) at its start, one
// first read later when it is read. Reading them again tells nothing more.
TEST_F(InteractiveStart, DamagedSettingsFilesAreToldOfOnceOverTheWindow)
{
    StoreCredentials();
    AnswerLogin("0");
    WriteBasic(R"({"Cache_time": 5, "keep": 3, "Window": {"x": )");
    const QString keys = QShortcutManagement::UserFilePath();
    WriteFileBytes(keys, QByteArray("[shortcut]\nZoomIn=Ctrl+I\n[broken\nno equals sign\n"));
    NoticeAnswerer boxes(QCoreApplication::applicationDirPath() + QStringLiteral("/shots/damaged_settings.png"));
    BoardKitManage::GetInstance()->ShowNoLoginWidget();
    ZrMainWindow* window = StartedWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return boxes.texts.size() == 2; }, eventwaits::kHangMs)) << boxes.texts.size();
    const QString both = boxes.texts.join(QLatin1Char('\n'));
    EXPECT_EQ(boxes.texts.filter(QDir::toNativeSeparators(Basic())).size(), 1) << both.toStdString();
    EXPECT_EQ(boxes.texts.filter(QDir::toNativeSeparators(keys)).size(), 1) << both.toStdString();
    EXPECT_EQ(boxes.texts.filter(QStringLiteral("taken from the defaults")).size(), 2) << both.toStdString();
    EXPECT_TRUE(both.contains(QStringLiteral("2 damaged lines"))) << both.toStdString();
    EXPECT_EQ(ZrBasicSettings().GetCacheTime(), 5);

    // A file first read while the window shows is told of at once.
    const QString later = m_dir.path() + QStringLiteral("/later/basic.json");
    QDir().mkpath(QFileInfo(later).absolutePath());
    WriteFileBytes(later, QByteArray(R"({"keep": 3, "Cache)"));
    QJsonObject read;
    EXPECT_TRUE(ZrBasicSettings::ForFile(later).Read(read));
    EXPECT_EQ(read.value(QStringLiteral("keep")).toInt(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return boxes.texts.size() == 3; }, eventwaits::kHangMs));
    EXPECT_TRUE(boxes.texts[2].contains(QDir::toNativeSeparators(later))) << boxes.texts[2].toStdString();

    // Once per file: the next reads say nothing.
    WriteBasic(R"({"keep": )");
    EXPECT_TRUE(ZrBasicSettings().Read(read));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_TRUE(ZrBasicSettings::ForFile(later).Read(read));
    WriteFileBytes(keys, QByteArray("[broken\n"));
    QShortcutManagement(window).LoadShortcuts(QString());
    // A notice is told from a zero-time timer: once the events queued now
    // ran, a notice would have been answered.
    ASSERT_TRUE(eventwaits::ServeQueuedEvents());
    EXPECT_EQ(boxes.texts.size(), 3);
    QFile::remove(keys);
    QFile::remove(keys + QStringLiteral(".bad"));
}

TEST_F(InteractiveStart, SetCurrentWidgetActivatesADocumentWindowOnly)
{
    DeskShell document(nullptr, false);
    document.winMsg->workspace->setWorkSpaceIsActive(false);
    QLabel other;
    BoardKitManage::GetInstance()->SetCurrentWidget(&other);
    BoardKitManage::GetInstance()->SetCurrentWidget(nullptr);
    EXPECT_FALSE(document.winMsg->workspace->isActive());
    BoardKitManage::GetInstance()->SetCurrentWidget(&document);
    EXPECT_TRUE(document.winMsg->workspace->isActive());
}

}  // namespace
