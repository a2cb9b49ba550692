// The login dialog against the loopback kit playing the service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDataStream>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/shell/ZrCredentialsFile.h"
#include "deskshell/shell/ZrLoadingDialog.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrLoginRun.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/tests/url_catcher.h"
#include "deskshell/testsupport/EventWaits.h"
#include "platform/testsupport/TestTempDir.h"

namespace {

// A service's answer that comes this long after the call: later than any
// wait that a test shows to end without it, on any machine.
constexpr int kLateAnswerMs = 10000;

const char* const kLoginMac = "52:54:00:AB:CD:EF";

// One made-up interface, so that the machine address under which credentials are saved and loaded
// does not depend on the machine running the tests.
QVector<ZrNetInterfaceInfo> LoginTestInterface()
{
    return {ZrNetInterfaceInfo{true, true, false, QString::fromLatin1(kLoginMac)}};
}

// Each test starts without stored credentials and with the made-up machine address. It prepares
// the service's answer, then either lets the constructor of ZrLogin log in from a stored file or
// fills in the form and clicks, and afterwards reads the message box, the recorded calls, the
// signals and the credentials file.
class LoginDialog : public FacadeFixture {
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        // The source has to be set before the addresses are read; the other way round the tests
        // would run with the address of the real machine.
        ZrNetConnect::SetInterfaceSource(&LoginTestInterface);
        Net()->ReadMachineAddresses();
        QFile::remove(ZrLogin::CredentialsPath());
    }
    void TearDown() override
    {
        QFile::remove(ZrLogin::CredentialsPath());
        // Reading the addresses again once the source is gone keeps the made-up one from reaching
        // whatever runs next in this process.
        ZrNetConnect::SetInterfaceSource(nullptr);
        Net()->ReadMachineAddresses();
        FacadeFixture::TearDown();
    }
    // The token goes with the success code alone, while both counters go with every answer, as
    // strings: Answer("1003", 0, 60) sends "0" attempts left and "60" seconds of lock.
    void Answer(const char* code, int attempts = 0, int lock = 0)
    {
        Json::Value data(Json::objectValue);
        if (std::string(code) == "0") data["token"] = "TOKEN-L";
        data["remainlogingcnt"] = std::to_string(attempts);
        data["remainlocktime"] = std::to_string(lock);
        m_dispatch.SetAnswer("LoginIn", FacadeLoginReply(code, data));
    }
    int LoginCalls() const { return static_cast<int>(CallsOf("LoginIn").size()); }
    // The signals of the dialog in the order they came.
    QStringList Record(ZrLogin* dialog)
    {
        // The connections append to the fixture's own list, so a test reads m_signals after it has
        // acted. The list returned is a copy taken at once and does not grow with later signals.
        auto* order = &m_signals;
        QObject::connect(dialog, &ZrLogin::LoginOK, [order] { order->append(QStringLiteral("LoginOK")); });
        QObject::connect(dialog, &ZrLogin::refreshLoginText, [order] { order->append(QStringLiteral("refresh")); });
        return m_signals;
    }
    static QString BoxText(ZrLogin* dialog)
    {
        auto* box = dialog->MessageBox()->findChild<QMessageBox*>();
        // The first two characters of the box text are cut off, so the expected texts are written
        // without them. With no box the result is a null string, which matches none of the
        // expected messages.
        return box ? box->text().mid(2) : QString();
    }
    static bool BoxVisible(ZrLogin* dialog)
    {
        auto* box = dialog->MessageBox()->findChild<QMessageBox*>();
        // A box that does not exist yet counts as not visible, so a test may ask before any
        // message was shown.
        return box && box->isVisible();
    }
    static void Type(ZrLogin* dialog, const QString& user, const QString& password, bool remember, bool autoLogin)
    {
        dialog->Form().lineEdit->setText(user);
        dialog->Form().lineEdit_2->setText(password);
        dialog->Form().checkBox->setChecked(remember);
        dialog->Form().checkBox_2->setChecked(autoLogin);
    }
    // The test body runs no event loop of its own, so a dialog that asked for its deferred
    // deletion lives on until this delivers it. Other posted events stay queued. Afterwards such a
    // dialog may be looked at only through a QPointer.
    static void Drain() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList m_signals;
};

TEST_F(LoginDialog, SuccessStoresTheCredentialsProtectedAndReportsLast)
{
    Answer("0");
    QPointer<ZrLogin> dialog = new ZrLogin(nullptr, false);
    // With no stored file the constructor has nothing to log in with, so it makes no call and asks
    // to be shown.
    EXPECT_EQ(LoginCalls(), 0);
    EXPECT_TRUE(dialog->NeedShow());
    Record(dialog);
    dialog->show();
    Type(dialog, QStringLiteral("carol@example.com"), QStringLiteral("Pa55-word"), true, true);
    // The click returns once the login has ended, so calls, state and signals can be checked right
    // after it without waiting.
    dialog->Form().btn_ok->click();
    EXPECT_EQ(LoginCalls(), 1);
    EXPECT_EQ(Net()->GetLoginState(), 1);
    ASSERT_FALSE(m_signals.isEmpty());
    EXPECT_EQ(m_signals.last(), QStringLiteral("refresh"));
    // LoginOK has to come directly before the closing refresh. What came ahead of these two is
    // left open.
    EXPECT_EQ(m_signals.at(m_signals.size() - 2), QStringLiteral("LoginOK"));
    Drain();
    EXPECT_TRUE(dialog.isNull());

    QFile file(ZrLogin::CredentialsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QStringList list = zrcredentials::DecodeList(bytes);
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list.at(1), Net()->GetMacAddress());
    EXPECT_NE(list.at(3), QStringLiteral("Pa55-word"));
    // Entry 3 holds the password. Its mere Base64 form would hide nothing, so that is ruled out as
    // well as the plain text.
    EXPECT_NE(QByteArray::fromBase64(list.at(3).toLatin1()), QByteArray("Pa55-word"));
    EXPECT_FALSE(bytes.contains("Pa55-word"));

    // The next start logs in by itself and needs no dialog.
    QPointer<ZrLogin> next = new ZrLogin(nullptr, false);
    // The constructor found a stored password with the automatic login on and sent the call
    // itself, which takes the count from 1 to 2.
    EXPECT_EQ(LoginCalls(), 2);
    EXPECT_FALSE(next->NeedShow());
    EXPECT_TRUE(next->IsAutoLogin());
    EXPECT_EQ(next->Form().lineEdit_2->text(), QStringLiteral("Pa55-word"));
    delete next;
}

// The automatic login is ticked but the password is not to be remembered. The file then keeps the
// flag beside an empty password, and the next dialog makes no call, asks to be shown and restores
// the name and both ticks.
TEST_F(LoginDialog, AutoLoginWithoutRememberedPasswordIsNotAttempted)
{
    Answer("0");
    auto* dialog = new ZrLogin(nullptr, false);
    Type(dialog, QStringLiteral("dave"), QStringLiteral("pw-dave"), false, true);
    dialog->Form().btn_ok->click();
    Drain();
    ZrCredentials stored;
    ASSERT_TRUE(zrcredentials::Load(ZrLogin::CredentialsPath(), Net()->GetMacAddress(), stored));
    EXPECT_TRUE(stored.password.isEmpty());
    EXPECT_TRUE(stored.autoLogin);

    // The click above has already made a call, so the check compares with this count instead of
    // with zero.
    const int calls = LoginCalls();
    QPointer<ZrLogin> next = new ZrLogin(nullptr, false);
    EXPECT_EQ(LoginCalls(), calls);
    EXPECT_TRUE(next->NeedShow());
    EXPECT_EQ(next->Form().lineEdit->text(), QStringLiteral("dave"));
    EXPECT_FALSE(next->Form().checkBox->isChecked());
    EXPECT_TRUE(next->Form().checkBox_2->isChecked());
    delete next;
}

TEST_F(LoginDialog, FailedAutoLoginShowsNoMessageAndTheStoredValues)
{
    ASSERT_TRUE(zrcredentials::Save(ZrLogin::CredentialsPath(), Net()->GetMacAddress(),
                                    {QStringLiteral("erin"), QStringLiteral("old-pw"), true}));
    Answer("1004", 2);
    QPointer<ZrLogin> dialog = new ZrLogin(nullptr, false);
    EXPECT_EQ(LoginCalls(), 1);
    EXPECT_TRUE(dialog->NeedShow());
    // The same code after a click brings up a box with the remaining attempts; an attempt the user
    // did not start fails silently and leaves only the need to show the dialog.
    EXPECT_FALSE(BoxVisible(dialog));
    EXPECT_EQ(dialog->Form().lineEdit->text(), QStringLiteral("erin"));
    EXPECT_EQ(dialog->Form().lineEdit_2->text(), QStringLiteral("old-pw"));
    EXPECT_TRUE(dialog->Form().checkBox->isChecked());
    delete dialog;

    // Fields only: no attempt at all.
    QPointer<ZrLogin> fields = new ZrLogin(nullptr, true);
    EXPECT_EQ(LoginCalls(), 1);
    // NeedShow is false here although nobody is logged in, so it must not be read as a sign of a
    // successful login.
    EXPECT_FALSE(fields->NeedShow());
    delete fields;
}

TEST_F(LoginDialog, RefusalsShowTheirMessages)
{
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"1002", "Lots of malicious requests !"},
        {"1004", "The e-mail address and password were refused,\n retry remaining 2 !"},
        {"1", "Login failed !"},
        {"9999", "Login failed !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Every case reports 2 attempts left, but the text for 1004 alone names them. An unlisted
        // code such as 9999 falls back to the same general message as 1.
        Answer(c.code, 2, 0);
        QPointer<ZrLogin> dialog = new ZrLogin(nullptr, false);
        Record(dialog);
        // The list belongs to the fixture and outlives each dialog, so the signals of the previous
        // case are dropped before the whole list is compared.
        m_signals.clear();
        Type(dialog, QStringLiteral("frank"), QStringLiteral("wrong"), true, false);
        dialog->Form().btn_ok->click();
        EXPECT_EQ(BoxText(dialog), QString::fromUtf8(c.text));
        EXPECT_TRUE(BoxVisible(dialog));
        EXPECT_EQ(m_signals, QStringList{QStringLiteral("refresh")});
        EXPECT_EQ(Net()->GetLoginState(), 0);
        // Remembering is ticked in every case, so the missing file shows that credentials are
        // stored after a success and not at the click.
        EXPECT_FALSE(QFile::exists(ZrLogin::CredentialsPath()));
        delete dialog;
    }
}

TEST_F(LoginDialog, LockCountsDownEachSecondAndClosesAtZero)
{
    Answer("1003", 0, 60);
    QPointer<ZrLogin> dialog = new ZrLogin(nullptr, false);
    Type(dialog, QStringLiteral("gina"), QStringLiteral("wrong"), false, false);
    dialog->Form().btn_ok->click();
    EXPECT_EQ(BoxText(dialog), QStringLiteral("Too many errors, remaining lock time 60 s!"));
    QTimer* timer = dialog->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    // The ticks are called by hand, which saves waiting for the timer: 60 goes to 59, 58 and 57,
    // and the box text must follow each step.
    for (int expected : {59, 58, 57}) {
        dialog->UpdateRemainTime();
        EXPECT_EQ(BoxText(dialog), QStringLiteral("Too many errors, remaining lock time %1 s!").arg(expected));
    }
    // Closed early: the countdown stops where it was.
    dialog->MessageBox()->close();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(dialog->RemainingLockSeconds(), 57);
    delete dialog;

    Answer("1003", 0, 2);
    dialog = new ZrLogin(nullptr, false);
    // The new dialog has a timer of its own; the earlier pointer ended with the deleted dialog.
    timer = dialog->findChild<QTimer*>();
    dialog->Form().lineEdit->setText(QStringLiteral("gina"));
    dialog->Form().lineEdit_2->setText(QStringLiteral("wrong"));
    dialog->Form().btn_ok->click();
    // With a lock of 2 seconds the first tick leaves 1 and the box stays open. The second reaches
    // 0, closes the box and stops the timer.
    dialog->UpdateRemainTime();
    EXPECT_TRUE(BoxVisible(dialog));
    dialog->UpdateRemainTime();
    EXPECT_FALSE(BoxVisible(dialog));
    EXPECT_FALSE(timer->isActive());
    delete dialog;
}

TEST_F(LoginDialog, ASilentServiceEndsTheLoginAtItsOwnTimeOut)
{
    // The service would answer within the client's receive time-out, but
    // not within the login's.
    WriteIni(m_http.BaseUrl(), QStringLiteral("login_timeout_ms=300\n"));
    // The late answer would be a success, so a login that waited for it would end logged in and
    // fail the checks below.
    Answer("0");
    m_dispatch.SetDelayMs(kLateAnswerMs);
    const int clientTimeout = ServiceClientSettings::Instance().Dispatch().receiveTimeoutMs;
    // Were the client's own time-out shorter than the 10000 ms delay, the failure could come from
    // there, and the test would say nothing about the 300 ms set for the login.
    ASSERT_GT(clientTimeout, kLateAnswerMs);
    QPointer<ZrLogin> dialog = new ZrLogin(nullptr, false);
    Type(dialog, QStringLiteral("hank"), QStringLiteral("pw"), true, true);
    dialog->Form().btn_ok->click();
    m_dispatch.SetDelayMs(0);
    EXPECT_EQ(BoxText(dialog), QStringLiteral("The service at 127.0.0.1:%1 could not be reached.").arg(m_dispatch.Port()));
    EXPECT_EQ(Net()->GetLoginState(), 0);
    // The short limit holds for the login alone; the settings shared with other calls must come
    // out unchanged.
    EXPECT_EQ(ServiceClientSettings::Instance().Dispatch().receiveTimeoutMs, clientTimeout);
    EXPECT_FALSE(QFile::exists(ZrLogin::CredentialsPath()));
    delete dialog;
}

// The first three rows are refused before anything is sent: the prepared answer is "0", so a call
// would have succeeded. A name of two spaces counts as empty. With 0 attempts reported, the text
// for 1004 leaves out the retry part.
TEST_F(LoginDialog, RefusalsNameWhatFailed)
{
    const struct {
        const char* user;
        const char* password;
        const char* code;  // the service's answer; nullptr: nothing listens
        int attempts;
        const char* text;
        int calls;
    } cases[] = {
        {"", "pw", "0", 0, "Please enter your e-mail address or member ID.", 0},
        {"  ", "pw", "0", 0, "Please enter your e-mail address or member ID.", 0},
        {"ivan", "", "0", 0, "Please enter your password.", 0},
        {"ivan", "wrong", "1004", 0, "The e-mail address and password were refused.", 1},
        {"ivan", "pw", nullptr, 0, "The service at 127.0.0.1:%1 could not be reached.", 0},
    };
    const DispatchSettings saved = ServiceClientSettings::Instance().Dispatch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = LoginCalls();
        int port = saved.port;
        if (c.code) {
            Answer(c.code, c.attempts);
        } else {
            // Listening on port 0 yields a free port. The probe closes at the end of this block,
            // so the number is known and nothing listens there when the login tries it.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        // Set for every row, because the settings are shared and would otherwise keep the port of
        // the row before.
        ServiceClientSettings::Instance().SetService(saved.host, port, saved.connectTimeoutMs, saved.receiveTimeoutMs);
        QPointer<ZrLogin> dialog = new ZrLogin(nullptr, false);
        Type(dialog, QString::fromUtf8(c.user), QString::fromUtf8(c.password), false, false);
        dialog->Form().btn_ok->click();
        // The port replaces %1 where the text has it. The other texts come back unchanged, though
        // Qt prints a warning about the missing place marker.
        EXPECT_EQ(BoxText(dialog), QString::fromUtf8(c.text).arg(port));
        // The record of calls grows over the rows, so each row is measured by its difference.
        EXPECT_EQ(LoginCalls() - before, c.calls);
        EXPECT_EQ(Net()->GetLoginState(), 0);
        delete dialog;
    }
    ServiceClientSettings::Instance().SetService(saved.host, saved.port, saved.connectTimeoutMs, saved.receiveTimeoutMs);
}

TEST_F(LoginDialog, CancelEndsTheWaitAndALateSuccessIsUndone)
{
    // The service answers 10 s after the call came; the user cancels once
    // the busy dialog shows and the call reached the service, and the wait
    // ends at once: well before the answer, however slowly the machine runs.
    Answer("0");
    m_dispatch.SetDelayMs(kLateAnswerMs);
    QPointer<ZrLogin> dialog = new ZrLogin(nullptr, false);
    Type(dialog, QStringLiteral("judy"), QStringLiteral("pw"), true, false);
    bool cancelled = false;
    QElapsedTimer sinceCancel;
    QTimer poll;
    poll.setInterval(5);
    // The click on btn_ok further down does not return until the wait ends, but events are served
    // meanwhile, so this timer can play the user.
    QObject::connect(&poll, &QTimer::timeout, dialog, [&] {
        ZrLoadingDialog* busy = dialog->BusyDialog();
        // A cancel before the call reached the service would leave no late answer to undo.
        // Whatever is not ready yet is simply tried again at the next tick, 5 ms later.
        if (!busy || !busy->isVisible() || LoginCalls() == 0) return;
        auto* cancel = busy->findChild<QPushButton*>(QStringLiteral("btn_cancel_login"));
        if (!cancel) return;
        // Stopped before the click, so that a tick served during it cannot cancel a second time.
        poll.stop();
        cancelled = true;
        sinceCancel.start();
        cancel->click();
    });
    poll.start();
    dialog->Form().btn_ok->click();
    ASSERT_TRUE(cancelled);
    // A wait that ran on to the answer would last close to 10000 ms, so the limit of 5000 tells
    // the two apart with room for a slow machine.
    EXPECT_LT(sinceCancel.elapsed(), kLateAnswerMs / 2);
    EXPECT_EQ(BoxText(dialog), QStringLiteral("The login was cancelled."));
    EXPECT_EQ(Net()->GetLoginState(), 0);
    // No second login while the first has not returned.
    dialog->Form().btn_ok->click();
    // This click is turned down without a call, which is why the count at the end of the test is
    // still 1.
    EXPECT_EQ(BoxText(dialog), QStringLiteral("The cancelled login is still ending; try again in a moment."));
    ASSERT_TRUE(QTest::qWaitFor([] { return !zrloginrun::Ending(); }, kLateAnswerMs + eventwaits::kHangMs));
    m_dispatch.SetDelayMs(0);
    // The late answer was a success with a token, and remembering was ticked. State, token and
    // file must nevertheless look as if no login had taken place.
    EXPECT_EQ(Net()->GetLoginState(), 0);
    EXPECT_TRUE(ServiceState::Instance().AccessToken().empty());
    EXPECT_FALSE(QFile::exists(ZrLogin::CredentialsPath()));
    EXPECT_EQ(LoginCalls(), 1);
    delete dialog;
}

TEST_F(LoginDialog, AnotherMachineIsToldOnceThatTheConnectionIsNotEncrypted)
{
    const DispatchSettings saved = ServiceClientSettings::Instance().Dispatch();
    QPointer<ZrLogin> local = new ZrLogin(nullptr, true);
    // The dialogs of this test are not shown, so isVisible would be false for the label in every
    // case; isHidden tells whether the label itself was hidden.
    EXPECT_TRUE(local->NoticeLabel()->isHidden());
    delete local;
    ServiceClientSettings::Instance().SetService("192.0.2.7", 9090, saved.connectTimeoutMs, saved.receiveTimeoutMs);
    QPointer<ZrLogin> remote = new ZrLogin(nullptr, true);
    EXPECT_FALSE(remote->NoticeLabel()->isHidden());
    EXPECT_TRUE(remote->NoticeLabel()->text().contains(QStringLiteral("192.0.2.7:9090 is not encrypted")));
    delete remote;
    // A second dialog for the same service: the notice was given by the one before, so it stays
    // hidden even though the connection is no different.
    QPointer<ZrLogin> again = new ZrLogin(nullptr, true);
    EXPECT_TRUE(again->NoticeLabel()->isHidden());
    delete again;
    ServiceClientSettings::Instance().SetService(saved.host, saved.port, saved.connectTimeoutMs, saved.receiveTimeoutMs);
}

TEST_F(LoginDialog, SignUpWithoutAWebSiteOpensTheServicesPage)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    auto* dialog = new ZrLogin(nullptr, true);
    dialog->Form().btn_free->click();
    // The handler is taken out while the catcher still exists; left in place, it would point to a
    // destroyed object after the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(m_http.BaseUrl() + QStringLiteral("/signup"))});
    delete dialog;
}

TEST_F(LoginDialog, LegacyFileLogsInAndIsProtectedAtOnce)
{
    // The entries are marker, machine address, user, password, automatic login flag and end
    // marker. The three in the middle are merely Base64, which is what the login has to replace.
    const QStringList legacy{QStringLiteral("Older marker 001"), Net()->GetMacAddress(),
                             QString::fromLatin1(QByteArray("ivy").toBase64()),
                             QString::fromLatin1(QByteArray("plain-old").toBase64()),
                             QString::fromLatin1(QByteArray("1").toBase64()), QStringLiteral("Older end 01")};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the bytes the same whichever Qt version builds the test.
    out.setVersion(QDataStream::Qt_5_5);
    out << legacy;
    WriteFileBytes(ZrLogin::CredentialsPath(), bytes);
    Answer("0");
    QPointer<ZrLogin> dialog = new ZrLogin(nullptr, false);
    // The constructor has read the old layout and logged in with it; the file is read back right
    // away, before the dialog is deleted.
    EXPECT_FALSE(dialog->NeedShow());
    const QByteArray now = ReadFileBytes(ZrLogin::CredentialsPath());
    EXPECT_FALSE(now.contains(QByteArray("plain-old").toBase64()));
    QByteArray utf16;
    // QDataStream writes a QString as UTF-16 with the high byte first, so the old entry
    // "cGxhaW4tb2xk" would stand in the file with a zero byte before each letter. The search for
    // plain bytes above would miss that form.
    for (char c : QByteArray("plain-old").toBase64()) utf16 += '\0', utf16 += c;
    EXPECT_FALSE(now.contains(utf16));
    const QStringList list = zrcredentials::DecodeList(now);
    ASSERT_EQ(list.size(), 6);
    EXPECT_NE(list.at(3), legacy.at(3));
    delete dialog;
}

TEST_F(LoginDialog, UserStateReportsOnlyARealLogin)
{
    QPointer<ZrLogin> dialog = new ZrLogin(nullptr, true);
    Record(dialog);
    // State "1" arrives while nobody is logged in: no LoginOK, and the dialog stays.
    dialog->processUserState(QStringLiteral("1"));
    EXPECT_FALSE(m_signals.contains(QStringLiteral("LoginOK")));
    ASSERT_FALSE(dialog.isNull());
    ASSERT_EQ(LogInUser(), 0);
    // Now the login is real but the state is "0", which must not report one either. LoginOK needs
    // both together, as in the next call.
    dialog->processUserState(QStringLiteral("0"));
    EXPECT_FALSE(m_signals.contains(QStringLiteral("LoginOK")));
    dialog->processUserState(QStringLiteral("1"));
    EXPECT_EQ(m_signals.last(), QStringLiteral("refresh"));
    EXPECT_TRUE(m_signals.contains(QStringLiteral("LoginOK")));
    Drain();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(LoginDialog, PagesOpenInTheBrowserAndTheLinkFollowsTheChannel)
{
    WriteBasic(R"({"web_sites": {"pcb_order": "https://pcb.example"}, "FreeRegister": 0})");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    auto* dialog = new ZrLogin(nullptr, true);
    EXPECT_FALSE(dialog->GetIsFreeRegister());
    dialog->Form().pushButton_login->click();
    dialog->Form().btn_free->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The order follows the clicks, the forgotten password first and the sign-up second. Both
    // paths are appended to the site set as "pcb_order".
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("https://pcb.example/forgot-password")),
                                        QUrl(QStringLiteral("https://pcb.example/corvane-signup.html"))}));
    dialog->SetFreeRegister(true);
    EXPECT_TRUE(dialog->GetIsFreeRegister());
    dialog->show();
    // A child is visible only when its window is, hence the show before this check and before the
    // one for the shop channel.
    EXPECT_TRUE(dialog->Form().pushButton_login->isVisible());
    delete dialog;
    QFile::remove(Basic());
    auto* fresh = new ZrLogin(nullptr, true);
    // With the settings file gone the value falls back to true, so the 0 read earlier came from
    // the file.
    EXPECT_TRUE(fresh->GetIsFreeRegister());
    delete fresh;

    // The component-shop channel has no forgotten-password page.
    const platform::testing::TestTempDir program("salesman");
    Net()->SetProgramPath(program.QPath());
    WriteIni(m_http.BaseUrl(), QStringLiteral("shop_channel=login_test_shop\n"));
    // The name in this file matches shop_channel in the ini. Both must be written, and the program
    // path set, before LoadSettings reads them.
    WriteFileBytes(program.QPath(QStringLiteral("salesman.json")), R"({"salesman": "login_test_shop"})");
    Net()->LoadSettings();
    Net()->SetProgramPath(QString());
    auto* shop = new ZrLogin(nullptr, true);
    shop->show();
    EXPECT_FALSE(shop->Form().pushButton_login->isVisible());
    delete shop;
    // The program path was reset earlier, so loading once more leaves the shop channel and later
    // tests find the standard one.
    Net()->LoadSettings();
    EXPECT_TRUE(Net()->IsStandardChannel());
}

TEST_F(LoginDialog, Screenshot)
{
    auto* dialog = new ZrLogin(nullptr, true);
    Type(dialog, QStringLiteral("carol@example.com"), QStringLiteral("secret"), true, false);
    dialog->show();
    QApplication::processEvents();
    // Without this variable no picture is saved, but the size and message checks still run.
    const QString out = QString::fromUtf8(qgetenv("PELLORA_LOGIN_SCREENSHOT"));
    if (!out.isEmpty()) EXPECT_TRUE(dialog->grab().save(out));
    EXPECT_GE(dialog->width(), 830);
    // The refusal as the user sees it.
    Answer("1004", 2);
    dialog->Form().btn_ok->click();
    auto* box = dialog->MessageBox()->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    QApplication::processEvents();
    // The name is changed on a copy, so "login.png" gives "login-refusal.png". A name without
    // ".png" stays as it is, and this picture then replaces the first.
    if (!out.isEmpty()) EXPECT_TRUE(box->grab().save(QString(out).replace(QStringLiteral(".png"), QStringLiteral("-refusal.png"))));
    delete dialog;
}

}  // namespace
