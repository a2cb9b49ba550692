// The proxy dialog: the stored settings in "basic.json", the checks of the
// fields, and real traffic of Qt's network access through the loopback
// SOCKS5 proxy, then direct.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "deskshell/settings/tests/settings_dialog_support.h"
#include "deskshell/settings/zrProxySetting.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "deskshell/testsupport/netkit/Socks5TestProxy.h"

namespace {

// A name Qt does not treat as this machine (loopback addresses and
// "localhost" never go through a proxy): through the proxy it reaches the
// loopback server the proxy relays to; direct, it reaches nothing.
const char kProxiedUrl[] = "http://pellora-proxy-check.invalid:8080/probe";

// Finds the dialog's fields by object name. The dialog owns them, so this helper must not outlive
// it, and a name that no longer matches leaves a null pointer.
struct ProxyForm {
    explicit ProxyForm(zrProxySetting& d)
        : enable(d.findChild<QCheckBox*>("checkBoxSockProxy")),
          ip(d.findChild<QLineEdit*>("lineEditIP")),
          port(d.findChild<QLineEdit*>("lineEditPort")),
          account(d.findChild<QLineEdit*>("lineEditAccount")),
          password(d.findChild<QLineEdit*>("lineEditPassword")),
          ok(d.findChild<QPushButton*>("pushButtonOK")),
          cancel(d.findChild<QPushButton*>("pushButtonCancel")) {}
    // Fills the visible fields as the user types them.
    void Type(bool on, const QString& host, const QString& portText) const {
        // Account and password are not touched here, so they keep what the dialog loaded.
        enable->setChecked(on);
        ip->setText(host);
        port->setText(portText);
    }
    QCheckBox* enable;
    QLineEdit* ip;
    QLineEdit* port;
    QLineEdit* account;
    QLineEdit* password;
    QPushButton* ok;
    QPushButton* cancel;
};

struct GetOutcome {
    // Starts as an error, so an outcome that was not filled in cannot pass for a successful
    // request.
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QByteArray body;
};

// One GET with a manager of its own, so that no connection is reused.
GetOutcome Get(const QString& url) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Shorter than the 90 second wait below, so a stalled transfer ends as a network error with a
    // finished signal before the wait gives up.
    request.setTransferTimeout(60000);
    // Declared after the manager and so destroyed before it; otherwise the manager would delete
    // its child reply first and the pointer would delete it again.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that has already finished will not signal again, and waiting for it would use up the
    // whole timeout.
    if (!reply->isFinished()) {
        EXPECT_TRUE(finished.wait(90000)) << url.toStdString();
    }
    return GetOutcome{reply->error(), reply->readAll()};
}

// Without a "proxy" entry this gives an empty object, whose values then read as undefined.
QJsonObject StoredProxy() {
    return ReadObject(SettingsBasicFile()).value("proxy").toObject();
}

// Applied settings live in the ZrNetConnect singleton and in Qt's application-wide proxy, so they
// outlast a test. Putting the default parameters back keeps one test's proxy from carrying the
// next test's requests.
class ProxySettings : public SettingsFiles {
protected:
    void TearDown() override {
        ZrNetConnect::GetInstance()->SetProxyParameters(ZrProxyInfo());
        SettingsFiles::TearDown();
    }
};

}  // namespace

TEST_F(ProxySettings, TheFormShowsTheStoredValuesAfterARestart) {
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    ASSERT_TRUE(net->SetProxyParameters(ZrProxyInfo{true, "10.2.3.4", 1081, "acct", "pw-1"}));
    // Reads the file back into the singleton, so the form below shows what was stored and not just
    // what was set in memory.
    net->LoadSettings();  // as the next start reads them
    zrProxySetting dialog;
    ProxyForm form(dialog);
    EXPECT_EQ(dialog.windowTitle(), "zrProxySetting");
    EXPECT_TRUE(form.enable->isChecked());
    EXPECT_EQ(form.ip->text(), "10.2.3.4");
    EXPECT_EQ(form.port->text(), "1081");
    // The account rows are hidden but carry the stored values.
    EXPECT_EQ(form.account->text(), "acct");
    EXPECT_EQ(form.password->text(), "pw-1");
    EXPECT_EQ(form.password->echoMode(), QLineEdit::Password);
    // The dialog is not shown yet, so isVisible would be false for every child; isHidden tells the
    // explicitly hidden rows from the others.
    for (const char* name : {"labelAccount", "lineEditAccount", "labelPassword", "lineEditPassword"})
        EXPECT_TRUE(dialog.findChild<QWidget*>(name)->isHidden()) << name;
    for (const char* name : {"labelIp", "lineEditIP", "labelPort", "lineEditPort"})
        EXPECT_FALSE(dialog.findChild<QWidget*>(name)->isHidden()) << name;
    dialog.show();
    // Equal limits mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    SaveSettingsScreenshot(dialog, "zrProxySetting");

    // The eight fields of the grid follow the box at once.
    const char* grid[] = {"labelIp",      "lineEditIP",      "labelPort",     "lineEditPort",
                          "labelAccount", "lineEditAccount", "labelPassword", "lineEditPassword"};
    // The stored proxy was enabled, so the first click switches it off and the second switches it
    // on again.
    form.enable->click();
    for (const char* name : grid) EXPECT_FALSE(dialog.findChild<QWidget*>(name)->isEnabled()) << name;
    SaveSettingsScreenshot(dialog, "zrProxySetting_off");
    form.enable->click();
    for (const char* name : grid) EXPECT_TRUE(dialog.findChild<QWidget*>(name)->isEnabled()) << name;

    // OK applies the hidden account unchanged.
    MessageBoxAnswerer answers;
    // The answerer has to exist before the click, because the message box would otherwise wait for
    // a user.
    form.ok->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Set Proxy Success"});
    net->LoadSettings();
    ZrProxyInfo back;
    net->GetProxyParameters(back);
    EXPECT_EQ(back.account, "acct");
    EXPECT_EQ(back.password, "pw-1");
    // The password is not stored as readable text, yet the reload above returned it unchanged.
    EXPECT_FALSE(StoredProxy().value("proxy_password").toString().contains("pw-1"));
    EXPECT_TRUE(dialog.isVisible());  // the dialog stays open
}

// Follows a request along the whole path: the dialog sets the application proxy, Qt connects to
// the SOCKS5 proxy, and that relays to the HTTP server. Switching the box off must then take the
// proxy out of the path.
TEST_F(ProxySettings, TrafficGoesThroughTheLoopbackProxyAndThenDirect) {
    netkit::HttpTestServer http;
    ASSERT_TRUE(http.Listening());
    netkit::HttpReply reply;
    reply.body = "hello";
    http.SetReply("/probe", reply);
    netkit::Socks5Script script;
    // Must be set before the proxy is built from the script; it sends the relayed traffic to the
    // local server although the URL asks for port 8080.
    script.relayPort = http.Port();
    netkit::Socks5TestProxy proxy(script);

    zrProxySetting dialog;
    ProxyForm form(dialog);
    dialog.show();
    // The spaces around the address are deliberate: the stored address below has to be trimmed.
    form.Type(true, " 127.0.0.1 ", QString::number(proxy.Port()));
    MessageBoxAnswerer answers;
    form.ok->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Set Proxy Success"});
    EXPECT_EQ(StoredProxy().value("proxy_ip").toString(), "127.0.0.1");
    EXPECT_EQ(StoredProxy().value("proxy_port").toInt(), proxy.Port());
    // Comparing with a QJsonValue also checks the type, so a stored "true" or 1 would fail.
    EXPECT_EQ(StoredProxy().value("proxy_enable"), QJsonValue(true));

    const GetOutcome proxied = Get(kProxiedUrl);
    EXPECT_EQ(proxied.error, QNetworkReply::NoError);
    EXPECT_EQ(proxied.body, "hello");
    ASSERT_EQ(proxy.Targets().size(), 1u);
    // The proxy receives the name itself and not a resolved address, so the lookup is left to the
    // proxy.
    EXPECT_EQ(proxy.Targets()[0].host, "pellora-proxy-check.invalid");
    EXPECT_EQ(proxy.Targets()[0].port, 8080);
    ASSERT_EQ(http.Requests().size(), 1);
    // The relay changes the port that is reached but not the request, which still names the host
    // and port of the URL.
    EXPECT_EQ(http.Requests()[0].Header("Host"), "pellora-proxy-check.invalid:8080");

    form.enable->click();  // off
    form.ok->click();
    EXPECT_EQ(answers.Texts().size(), 2);
    EXPECT_EQ(StoredProxy().value("proxy_enable"), QJsonValue(false));
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    // Direct: the name reaches nothing, and the proxy sees no connection.
    const int connections = proxy.Connections();
    EXPECT_NE(Get(kProxiedUrl).error, QNetworkReply::NoError);
    // Shows that direct requests still work, so the failure above comes from the unreachable name
    // and not from broken networking.
    const GetOutcome direct = Get(http.BaseUrl() + "/probe");
    EXPECT_EQ(direct.error, QNetworkReply::NoError);
    EXPECT_EQ(direct.body, "hello");
    // The count was taken before both direct requests, so neither of them may have reached the
    // proxy.
    EXPECT_EQ(proxy.Connections(), connections);
    EXPECT_EQ(proxy.Targets().size(), 1u);
}

// Cancel hides the dialog without storing or applying, but it does not reset the fields. The same
// dialog shown again still holds the edits, and a later OK applies them.
TEST_F(ProxySettings, CancelKeepsTheEditsAndAppliesNothing) {
    zrProxySetting dialog;
    ProxyForm form(dialog);
    dialog.show();
    // The raw bytes are compared, so even a rewrite with the same values in another layout would
    // be noticed.
    const QByteArray stored = ReadBytes(SettingsBasicFile());
    form.Type(true, "10.9.9.9", "1090");
    form.cancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ReadBytes(SettingsBasicFile()), stored);
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    dialog.show();
    EXPECT_TRUE(form.enable->isChecked());
    EXPECT_EQ(form.ip->text(), "10.9.9.9");
    EXPECT_EQ(form.port->text(), "1090");
    MessageBoxAnswerer answers;
    form.ok->click();
    EXPECT_EQ(StoredProxy().value("proxy_ip").toString(), "10.9.9.9");
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(QNetworkProxy::applicationProxy().port(), 1090);
}

// A refused form must leave three places untouched: the file, Qt's application proxy and the
// parameters held by ZrNetConnect. An address of blanks counts as empty, and a port has to be a
// number from 1 to 65535.
TEST_F(ProxySettings, AnEnabledProxyNeedsAnAddressAndAPortFromOneTo65535) {
    const struct {
        const char* host;
        const char* port;
        const char* named;  // the field the message names
    } cases[] = {{"", "1080", "address"},         {"   ", "1080", "address"}, {"127.0.0.1", "0", "port"},
                 {"127.0.0.1", "70000", "port"},  {"127.0.0.1", "abc", "port"}, {"127.0.0.1", "", "port"},
                 {"127.0.0.1", "-5", "port"},     {"127.0.0.1", "65536", "port"}};
    zrProxySetting dialog;
    ProxyForm form(dialog);
    dialog.show();
    const QByteArray stored = ReadBytes(SettingsBasicFile());
    for (const auto& c : cases) {
        // A new answerer for each case, so the count below covers this click alone.
        MessageBoxAnswerer answers;
        form.Type(true, c.host, c.port);
        form.ok->click();
        ASSERT_EQ(answers.Texts().size(), 1) << c.host << ":" << c.port;
        EXPECT_TRUE(answers.Texts()[0].contains(c.named)) << answers.Texts()[0].toStdString();
        EXPECT_EQ(ReadBytes(SettingsBasicFile()), stored);
        EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
        ZrProxyInfo kept;
        ZrNetConnect::GetInstance()->GetProxyParameters(kept);
        EXPECT_FALSE(kept.enable);
    }
    // The limits themselves and a disabled proxy pass.
    for (const char* port : {"1", "65535", " 8080 "}) {
        // Problem returns an empty text when the values are acceptable. " 8080 " passes because
        // spaces around the port are ignored.
        EXPECT_EQ(zrProxySetting::Problem(true, "proxy.example", port), "") << port;
    }
    MessageBoxAnswerer answers;
    // With the box off, the empty address and the port "abc" are not checked, and the form is
    // saved.
    form.Type(false, "", "abc");
    form.ok->click();
    EXPECT_EQ(answers.Texts(), QStringList{"Set Proxy Success"});
    // An unreadable port is stored as 0. The default of -1 tells that stored 0 from a missing or
    // non-numeric entry.
    EXPECT_EQ(StoredProxy().value("proxy_port").toInt(-1), 0);
    EXPECT_EQ(StoredProxy().value("proxy_enable"), QJsonValue(false));
}

// Applying and storing are separate outcomes: the proxy takes effect although the write fails, and
// the message must tell the user about the failure by naming the file.
TEST_F(ProxySettings, AProxyThatCannotBeStoredIsNotReportedAsSaved) {
    QFile::remove(SettingsBasicFile());  // nothing is written without the file
    zrProxySetting dialog;
    ProxyForm form(dialog);
    form.Type(true, "127.0.0.1", "1099");
    MessageBoxAnswerer answers;
    form.ok->click();
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_NE(answers.Texts()[0], "Set Proxy Success");
    EXPECT_TRUE(answers.Texts()[0].contains(SettingsBasicFile())) << answers.Texts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(SettingsBasicFile()));
    // It holds for this session all the same.
    EXPECT_EQ(QNetworkProxy::applicationProxy().port(), 1099);
}
