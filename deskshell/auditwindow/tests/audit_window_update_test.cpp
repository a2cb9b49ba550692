// The update prompt of the audit window: the version a login reply of the
// loopback dispatch service offers, the prompt postponed by busy dialogs,
// the updater started as a stub "Update" of the program folder that records
// its arguments, and the manual check against the loopback HTTP server.
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/tests/audit_window_fixture.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrTutorial.h"
#include "deskshell/shell/zrUpdateTips.h"

namespace {

using auditwin::AuditWindowTest;

// Parts compare as numbers, so 1.10 beats 1.9 although it sorts lower as text, and 1.0 is not
// newer than 1.0.0. Blanks around the version are accepted. A version that is empty or has an
// empty, signed or non-numeric part on either side gives false, so a garbled offer never leads to
// a prompt. The nineteen-digit number does not fit a 32-bit integer and is refused as well, not
// wrapped to some other value.
TEST(UpdateVersion, OnlyAStrictlyNewerDottedNumericVersionCounts) {
    const struct {
        const char* offered;
        const char* own;
        bool newer;
    } cases[] = {
        {"1.0.1", "1.0.0", true},   {"1.0.0", "1.0.0", false}, {"1.0", "1.0.0", false},
        {"1.0.0.1", "1.0", true},   {"0.9.9", "1.0.0", false}, {"1.10", "1.9", true},
        {"1.9", "1.10", false},     {"2", "1.99.99", true},    {" 2.0 ", "1.0", true},
        {"", "1.0", false},         {"2.0", "", false},        {"2.0.a", "1.0", false},
        {"v2.0", "1.0", false},     {"2..0", "1.0", false},    {"-2", "1", false},
        {"2.0.", "1.0", false},     {"1234567890123456789", "1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZrAuditWidget::IsNewerVersion(QString::fromLatin1(c.offered), QString::fromLatin1(c.own)), c.newer)
            << c.offered << " against " << c.own;
}

// Account and password are left out whatever they hold, and blanks around the host are trimmed. A
// proxy that is switched off or has no host gives an empty text, not a "proxy=" without a value.
TEST(UpdateVersion, ProxyParameterNamesHostAndPortOnly) {
    const struct {
        ZrProxyInfo proxy;
        const char* text;
    } cases[] = {
        {{true, "127.0.0.1", 1080, "alice", "s3cret"}, "proxy=127.0.0.1:1080"},
        {{true, "proxy.lan", 3128, "", ""}, "proxy=proxy.lan:3128"},
        {{true, " proxy.lan ", 8080, "bob", ""}, "proxy=proxy.lan:8080"},
        {{false, "127.0.0.1", 1080, "alice", "s3cret"}, ""},
        {{true, "", 1080, "alice", "s3cret"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZrAuditWidget::ProxyParameterText(c.proxy), QString::fromLatin1(c.text)) << c.text;
}

// Answers every update prompt and message box that runs modally while it
// lives, writing down what each showed.
class PromptAnswerer {
public:
    // How the update prompt is answered.
    enum class Prompt { Yes, No, Close };
    // Has to exist before the call that opens the prompt: a modal prompt blocks its caller, and
    // only the timer, firing inside the prompt's own event loop, can answer it. The timer is the
    // last member and so is destroyed first, which means no tick can reach the lists once they are
    // gone.
    PromptAnswerer(Prompt prompt, QMessageBox::StandardButton box) : m_prompt(prompt), m_box(box) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }
    // Per prompt: its question, its notes and whether No was offered.
    QStringList prompts;
    // Per message box: its text.
    QStringList boxes;

private:
    void Answer() {
        // Null while nothing modal is open; both casts then give null and the tick does nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* tips = qobject_cast<zrUpdateTips*>(modal)) {
            // Noted before the click, since the click closes the prompt. The entry reads "question
            // | notes | No", with "-" in the last place when the No button is hidden.
            prompts << tips->TipsLabel()->text() + " | " + tips->ContentsLabel()->text() + " | " +
                           (tips->NoButton()->isVisible() ? "No" : "-");
            if (m_prompt == Prompt::Yes) tips->YesButton()->click();
            if (m_prompt == Prompt::No) tips->NoButton()->click();
            if (m_prompt == Prompt::Close) tips->close();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text().trimmed();
            // The button has to be one the box offers. Otherwise nothing is clicked, the box stays
            // open and the next tick notes its text a second time.
            if (QAbstractButton* b = box->button(m_box)) b->click();
        }
    }
    Prompt m_prompt;
    QMessageBox::StandardButton m_box;
    QTimer m_timer;
};

class AuditUpdate : public AuditWindowTest {
protected:
    void SetUp() override {
        AuditWindowTest::SetUp();
        ZrApp::GetInstance()->InitScreenAndVersion();
        Make();
        // Replaces the real quit, which would end the test program, with a counter.
        window->quitApplication = [this] { ++quits; };
        // The folder works as a marker: it is gone at the start, so finding it later shows that
        // the window took the path on which the program carries on and fetches the service
        // picture.
        QDir(ServiceFolder()).removeRecursively();
    }
    void TearDown() override {
        // Clears the proxy with account and password that the accepted update sets.
        Net()->SetProxyParameters(ZrProxyInfo());
        QDir(ServiceFolder()).removeRecursively();
        AuditWindowTest::TearDown();
    }

    QString ServiceFolder() const { return Net()->GetAppDataPath() + QStringLiteral("/service"); }
    QString Record() const { return ProgramDir() + QStringLiteral("/arguments.txt"); }
    // The stub updater: writes its arguments, one a line, aside and renames
    // the record, so that it is whole once it exists.
    void WriteUpdater() const {
        const QString path = ProgramDir() + QStringLiteral("/Update");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\nd=$(dirname \"$0\")\n"
                   "printf '%s\\n' \"$@\" > \"$d/arguments.part\" && mv \"$d/arguments.part\" \"$d/arguments.txt\"\n");
        file.close();
        // The execute permission is what lets the file be started as a program; without it the
        // start would fail as if there were no updater.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The stub's arguments once it ran; "<not run>" when it did not within
    // the time.
    QByteArray Arguments(int ms = 20000) const {
        if (!QTest::qWaitFor([this] { return QFile::exists(Record()); }, ms)) return "<not run>";
        QFile file(Record());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Logs in through the loopback service; its reply offers `version`
    // with the update flag and two lines of notes.
    void LogInOffering(const char* version, const char* status = "0") {
        Json::Value tip(Json::objectValue);
        tip["appver"] = version;
        tip["status"] = status;
        // The first append turns the still empty value into an array.
        tip["contents"].append("Faster rout check");
        tip["contents"].append("New rules");
        Json::Value data(Json::objectValue);
        data["tipinfo"] = tip;
        ASSERT_EQ(LogInUser(data), 0);
        ASSERT_EQ(Net()->GetTipAppVersion(), QString::fromLatin1(version));
    }
    // The texts of the updater's failure boxes the window holds.
    QStringList FailureBoxes() const {
        QStringList texts;
        for (ZrMessageBox* box : window->findChildren<ZrMessageBox*>())
            if (auto* inner = box->findChild<QMessageBox*>())
                if (inner->text().contains(QStringLiteral("could not be started"))) texts << inner->text().trimmed();
        return texts;
    }

    int quits = 0;
};

// The prompt shows the notes of the login reply one per line, each followed by a line break, the
// last one included.
const char* const kNotes = "Faster rout check\nNew rules\n";

TEST_F(AuditUpdate, NoNewerVersionShowsNothingAndFetchesTheServicePicture) {
    WriteUpdater();
    // An empty version, equal ones in two spellings, an older one and an unreadable one all have
    // to end the same way.
    for (const char* version : {"", "1.0.0", "1.0", "0.9.9", "not-a-version"}) {
        SCOPED_TRACE(version);
        LogInOffering(version);
        // Removed in every round, otherwise the folder of the previous version would satisfy the
        // check at the end of this one.
        QDir(ServiceFolder()).removeRecursively();
        PromptAnswerer answers(PromptAnswerer::Prompt::Yes, QMessageBox::Ok);
        window->OnStartUpdate();
        // Gives anything the call only queued, such as a late prompt, the chance to show up before
        // the checks.
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.prompts.isEmpty());
        EXPECT_FALSE(window->updateStarted);
        EXPECT_EQ(window->updateTimer, nullptr);
        EXPECT_TRUE(QFileInfo(ServiceFolder()).isDir());
    }
    EXPECT_EQ(quits, 0);
    // One short wait after the loop covers all the versions, since a start in any round would have
    // left the record behind.
    EXPECT_EQ(Arguments(300), QByteArray("<not run>"));
}

TEST_F(AuditUpdate, AcceptedUpdateStartsTheUpdaterWithTheProxyAddressOnlyThenQuits) {
    WriteUpdater();
    LogInOffering("1.0.1");
    // A proxy with an account and a password; nothing goes through it here.
    WriteBasic("{}");
    ASSERT_TRUE(Net()->SetProxyParameters({true, QStringLiteral("127.0.0.1"), 1, QStringLiteral("alice"),
                                           QStringLiteral("s3cret")}));
    PromptAnswerer answers(PromptAnswerer::Prompt::Yes, QMessageBox::Ok);
    window->OnStartUpdate();
    EXPECT_EQ(answers.prompts, QStringList{QStringLiteral("Update Yes or No ! | ") + kNotes + " | No"});
    // The whole record is compared, so a further parameter carrying the account or the password
    // would fail here.
    EXPECT_EQ(Arguments(), QByteArray("proxy=127.0.0.1:1\n"));
    EXPECT_TRUE(window->updateStarted);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(QFileInfo::exists(ServiceFolder())) << "no service picture once the update started";
}

TEST_F(AuditUpdate, DeclinedPromptKeepsTheProgramRunning) {
    WriteUpdater();
    LogInOffering("1.0.1");
    PromptAnswerer answers(PromptAnswerer::Prompt::No, QMessageBox::Ok);
    window->OnStartUpdate();
    EXPECT_EQ(answers.prompts.size(), 1);
    EXPECT_FALSE(window->updateStarted);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(Arguments(300), QByteArray("<not run>"));
    // Declining leads to the same path as having no newer version: the service picture is fetched
    // and the program goes on.
    EXPECT_TRUE(QFileInfo(ServiceFolder()).isDir());
}

TEST_F(AuditUpdate, ForcedUpdateCannotBeDeclined) {
    WriteUpdater();
    // Status "1" forces the update. The prompt is then closed without a button, the one way left
    // to refuse it.
    LogInOffering("2.0", "1");
    PromptAnswerer answers(PromptAnswerer::Prompt::Close, QMessageBox::Ok);
    window->OnProcessUpdateMsg();
    // No question and no No button; closing the prompt still updates.
    EXPECT_EQ(answers.prompts, QStringList{QStringLiteral(" | ") + kNotes + " | -"});
    // No proxy is set in this test, so the record is the single empty line of a start without a
    // parameter.
    EXPECT_EQ(Arguments(), QByteArray("\n"));
    EXPECT_EQ(quits, 1);
}

TEST_F(AuditUpdate, FailedUpdaterStartIsToldAndTheProgramKeepsRunning) {
    // No stub is written here, so the program folder has no "Update" to start and the accepted
    // prompt runs into the failure.
    LogInOffering("1.0.1");
    PromptAnswerer answers(PromptAnswerer::Prompt::Yes, QMessageBox::Ok);
    window->OnStartUpdate();
    EXPECT_EQ(answers.prompts.size(), 1);
    EXPECT_EQ(FailureBoxes().size(), 1);
    EXPECT_FALSE(window->updateStarted);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(QFileInfo(ServiceFolder()).isDir()) << "the program goes on as without an update";
}

TEST_F(AuditUpdate, BusyDialogsPostponeThePromptToOneLaterTick) {
    WriteUpdater();
    LogInOffering("1.0.1");
    Show(window.get());
    const struct {
        const char* name;
        QWidget* dialog;
    } busy[] = {{"progress dialog", window->preview},
                {"load progress dialog", window->loadProgress},
                {"tutorial", window->tutorial}};
    for (const auto& b : busy) {
        SCOPED_TRACE(b.name);
        // No is the answer that lets the loop go on: the prompt is counted, but no update starts
        // that would spoil the round for the next dialog.
        PromptAnswerer answers(PromptAnswerer::Prompt::No, QMessageBox::Ok);
        b.dialog->show();
        window->OnProcessUpdateMsg();
        ASSERT_NE(window->updateTimer, nullptr);
        // The guarded pointer turns null when the timer is deleted, which is how the end of the
        // round can tell that it is really gone and not merely forgotten by the window.
        QPointer<QTimer> timer = window->updateTimer;
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 10000);
        EXPECT_TRUE(window->updateTimerStarted);
        // Another call and a tick while still busy keep the one timer.
        window->OnProcessUpdateMsg();
        // Emits the timer's signal by hand, so a tick costs no ten seconds.
        QMetaObject::invokeMethod(timer, "timeout");
        EXPECT_EQ(window->updateTimer, timer.data());
        EXPECT_TRUE(answers.prompts.isEmpty());

        b.dialog->hide();
        QMetaObject::invokeMethod(timer, "timeout");
        // The tick runs the prompt to its end before it returns, so the answer is already noted
        // here.
        EXPECT_EQ(answers.prompts.size(), 1);
        EXPECT_EQ(window->updateTimer, nullptr);
        EXPECT_FALSE(window->updateTimerStarted);
        // The window drops its pointer at once but leaves the timer to a deferred delete, because
        // the tick comes from that very timer. No event loop is run here to carry the delete out,
        // so it is sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(timer.isNull());
    }
}

TEST_F(AuditUpdate, ThePostponedPromptComesWithTheRealTenSecondTick) {
    WriteUpdater();
    LogInOffering("1.0.1");
    Show(window.get());
    window->preview->show();
    window->OnProcessUpdateMsg();
    ASSERT_NE(window->updateTimer, nullptr);
    QPointer<QTimer> timer = window->updateTimer;
    // The dialog is gone long before the first tick, so that tick finds nothing busy and shows the
    // prompt.
    window->preview->hide();
    PromptAnswerer answers(PromptAnswerer::Prompt::Yes, QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.prompts.isEmpty(); }, 10000 + eventwaits::kHangMs));
    // Less than the full 10000 because a coarse QTimer, the default kind, may fire 5 percent
    // early, at 9500 ms, and the clock starts a little after the timer did.
    EXPECT_GE(clock.elapsed(), 9000);
    EXPECT_EQ(Arguments(), QByteArray("\n"));
    EXPECT_EQ(quits, 1);
    // The timer went (deleted once control is back in the event loop), so
    // the prompt came once.
    EXPECT_TRUE(QTest::qWaitFor([&timer] { return timer.isNull(); }, eventwaits::kHangMs));
    EXPECT_EQ(answers.prompts.size(), 1);
    EXPECT_EQ(window->updateTimer, nullptr);
}

// The manual check: the loopback HTTP server serves the update list, the
// program folder holds the installed one.
class AuditUpdateCheck : public AuditUpdate {
protected:
    void SetUp() override {
        AuditUpdate::SetUp();
        // The check fetches "updata.xml" below update_url, so this address and the path used in
        // Serve have to match.
        WriteIni(m_http.BaseUrl(), "update_url=" + m_http.BaseUrl() + "/channel\nupdate_channel=test\n");
        // The installed list says 1.0.0; whatever a test serves is measured against it.
        WriteList(ProgramDir() + QStringLiteral("/updata.xml"), "1.0.0");
    }
    static void WriteList(const QString& path, const char* version) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("<?xml version=\"1.0\"?>\n<update>\n <files>\n  <file type=\"0\" ver=\"") + version +
                   "\" path=\"bin/Pellora\" md5=\"aa\"/>\n </files>\n</update>\n");
    }
    // Same shape, path and md5 as the installed list, so the version alone decides whether there
    // is an update.
    void Serve(const char* version) {
        netkit::HttpReply reply;
        reply.body = QByteArray("<?xml version=\"1.0\"?>\n<update>\n <files>\n  <file type=\"0\" ver=\"") + version +
                     "\" path=\"bin/Pellora\" md5=\"aa\"/>\n </files>\n</update>\n";
        m_http.SetReply("/channel/updata.xml", reply);
    }
};

TEST_F(AuditUpdateCheck, ManualCheckAsksAndStartsTheUpdaterWithoutParameters) {
    WriteUpdater();
    QSignalSpy closing(window.get(), &ZrAuditWidget::closeAppSignals);
    const struct {
        const char* name;
        const char* served;
        QMessageBox::StandardButton answer;
        const char* box;
        bool started;
    } cases[] = {
        {"the installed list", "1.0.0", QMessageBox::Yes, "No Update !", false},
        {"a newer list, No", "1.0.1", QMessageBox::No, "Update Yes or No !", false},
        {"a newer list, Yes", "1.0.1", QMessageBox::Yes, "Update Yes or No !", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.served);
        // The record and the signal count of the previous case would otherwise be taken for this
        // one's.
        QFile::remove(Record());
        closing.clear();
        // The manual check asks through a message box, not the update prompt, so only the second
        // argument matters here.
        PromptAnswerer answers(PromptAnswerer::Prompt::No, c.answer);
        window->CheckUpdata();
        EXPECT_EQ(answers.boxes, QStringList{QLatin1String(c.box)});
        EXPECT_EQ(Arguments(c.started ? 20000 : 300), c.started ? QByteArray("\n") : QByteArray("<not run>"));
        EXPECT_EQ(closing.count(), c.started ? 1 : 0);
    }
    // Unlike the prompt after a login, this way does not quit by itself; it emits the close signal
    // once and leaves the rest to the receiver.
    EXPECT_EQ(quits, 0) << "the main window closes the application on the signal";
}

TEST_F(AuditUpdateCheck, NoCloseSignalWhenTheUpdaterDoesNotStart) {
    Serve("1.0.1");
    QSignalSpy closing(window.get(), &ZrAuditWidget::closeAppSignals);
    PromptAnswerer answers(PromptAnswerer::Prompt::No, QMessageBox::Yes);
    // Both entry points ask for themselves, so Yes is given twice, and each start fails for want
    // of an updater in the program folder.
    window->CheckUpdata();
    window->OnSendUpdateMsg(1);
    EXPECT_EQ(answers.boxes, (QStringList{QStringLiteral("Update Yes or No !"), QStringLiteral("Update Yes or No !")}));
    EXPECT_EQ(closing.count(), 0);
    EXPECT_EQ(FailureBoxes().size(), 2);

    // The same window gets its updater only now: the two failures leave nothing behind that blocks
    // a later start, and the signal comes once, for the start that worked.
    WriteUpdater();
    window->OnSendUpdateMsg(0);
    EXPECT_EQ(Arguments(), QByteArray("\n"));
    EXPECT_EQ(closing.count(), 1);
}

}  // namespace
