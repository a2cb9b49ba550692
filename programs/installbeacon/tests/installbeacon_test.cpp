/*
 * Checks the usage record at two levels. The InstallRecord tests call the functions directly with
 * made-up interfaces and times; the InstallBeacon tests start the built program as a child
 * process, point it at a local HTTP server through the environment, and judge it by its exit code
 * and by the requests the server recorded. To look inside a sent record, a test parses the request
 * body, deciphers its "log" text and parses the result again.
 */
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <json/json.h>

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ServiceUsage.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "programs/installbeacon/InstallRecord.h"

using install_record::InterfaceInfo;

namespace {

constexpr QNetworkInterface::InterfaceFlag kUp = QNetworkInterface::IsUp;
constexpr QNetworkInterface::InterfaceFlag kRunning = QNetworkInterface::IsRunning;
constexpr QNetworkInterface::InterfaceFlag kLoopback = QNetworkInterface::IsLoopBack;

QNetworkInterface::InterfaceFlags Flags(std::initializer_list<QNetworkInterface::InterfaceFlag> flags) {
    QNetworkInterface::InterfaceFlags result;
    for (auto flag : flags) result |= flag;
    return result;
}

// The service key's CBC encipherment undone (key and vector are the key's
// first 16 bytes, zero fill), up to the first zero byte.
std::string DecipherLog(const std::string& base64) {
    const QByteArray cipher = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    const std::string key = service_settings::kServiceKeyDefault;
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption;
    // This points into key, so key must stay alive and unchanged until the cipher is set up, and
    // must hold at least 16 bytes.
    const auto* raw = reinterpret_cast<const CryptoPP::byte*>(key.data());
    decryption.SetKeyWithIV(raw, 16, raw, 16);
    std::string plain;
    // The true argument pumps the whole input through during construction, so plain is complete
    // once this statement ends. The source owns the filter and the filter owns the sink, which is
    // why neither is deleted here. NO_PADDING keeps the zero fill in plain; input that is not a
    // multiple of 16 bytes makes the filter throw.
    CryptoPP::StringSource(reinterpret_cast<const CryptoPP::byte*>(cipher.constData()),
                           static_cast<std::size_t>(cipher.size()), true,
                           new CryptoPP::StreamTransformationFilter(decryption, new CryptoPP::StringSink(plain),
                                                                    CryptoPP::StreamTransformationFilter::NO_PADDING));
    // Without a zero byte find() gives npos and the whole text is kept, as when the text fills its
    // last block exactly.
    return plain.substr(0, plain.find('\0'));
}

Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The outcome and the error text are dropped, so callers must check the shape of the value
    // before they rely on it.
    reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    return value;
}

// How long a run may take before it counts as hung, however loaded the
// machine is: far beyond the beacon's own limits (2 s without a byte of
// the reply, 8 s in all).
constexpr int kHangMs = 60000;

// Runs installbeacon against the endpoint; its exit code (-1: it did not
// end within the time of a hang).
int RunBeacon(const QStringList& arguments, const QString& url) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // OperationUrl() prefers this variable to the built-in address, which keeps test runs on the
    // local server. An empty url would bring the built-in address back.
    environment.insert("PELLORA_OPERATION_URL", url);
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/installbeacon", arguments);
    // The wait also fails when the program could not be started, and after a crash the exit code
    // means nothing, so all these cases become -1. The second wait lets the killed child end
    // before process is destroyed.
    if (!process.waitForFinished(kHangMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(kHangMs);
        return -1;
    }
    return process.exitCode();
}

}  // namespace

TEST(InstallRecord, OnlyTheFirstArgumentZeroOrOneIsAnOperation) {
    const struct {
        const char* argument;
        // The argument is compared as exact text: read as numbers, "01" and " 0" would pass for 1
        // and 0.
        int operation;
    } cases[] = {{"0", 41}, {"1", 42}, {"2", 0}, {"install", 0}, {"01", 0}, {"", 0}, {" 0", 0}};
    for (const auto& c : cases) EXPECT_EQ(install_record::OperationOf(c.argument), c.operation) << c.argument;
}

TEST(InstallRecord, TheMacIsTheFirstUsableInterfacesAddressWithoutColons) {
    // Each of the first four entries breaks just one condition, so dropping any single check in
    // MacText would change the result. Both first and second qualify, which leaves the order to
    // decide.
    const InterfaceInfo loopback{Flags({kUp, kRunning, kLoopback}), "00:00:00:00:00:00"};
    const InterfaceInfo down{Flags({kRunning}), "11:11:11:11:11:11"};
    const InterfaceInfo notRunning{Flags({kUp}), "22:22:22:22:22:22"};
    const InterfaceInfo noAddress{Flags({kUp, kRunning}), ""};
    const InterfaceInfo first{Flags({kUp, kRunning}), "0A:1B:2C:3D:4E:5F"};
    const InterfaceInfo second{Flags({kUp, kRunning}), "66:77:88:99:AA:BB"};
    EXPECT_EQ(install_record::MacText({loopback, down, notRunning, noAddress, first, second}), "0A1B2C3D4E5F");
    EXPECT_EQ(install_record::MacText({loopback}), "");
    EXPECT_EQ(install_record::MacText({}), "");
}

TEST(InstallRecord, ALoopbackOnlyMachineSendsNoMacKeys) {
    const QString mac = install_record::MacText({InterfaceInfo{Flags({kUp, kRunning, kLoopback}), "00:00:00:00:00:00"}});
    // The offset is 7200 seconds, two hours ahead of UTC, so 10:30:05 must come out as 08:30:05.
    const QString time = install_record::UtcTimeText(QDateTime(QDate(2020, 7, 15), QTime(10, 30, 5), Qt::OffsetFromUTC, 7200));
    EXPECT_EQ(time, "2020-07-15 08:30:05 +0000");
    std::vector<ServiceUsageRecord> wire;
    // The MAC and the IP are both empty here, so unionuser, mac and ip are left out of the JSON
    // and five of the eight keys remain. A firstlogin of 0 is still written.
    ServiceUsageRecord::FromOperationRecordes({install_record::MakeRecord(42, mac, QString(), time)}, wire);
    EXPECT_EQ(ServiceUsageRecord::ListToJson(wire, UsageRecordForm::EightFields),
              "{\"optrecord\":[{\"creattime\":\"2020-07-15 08:30:05 +0000\",\"desc\":\"软件卸载\",\"firstlogin\":0,"
              "\"layercnt\":\"0\",\"operationtype\":\"42\"}]}");
}

TEST(InstallBeacon, ZeroOrOneSendsExactlyOneEncipheredEightFieldRecord) {
    netkit::HttpTestServer server;
    ASSERT_TRUE(server.Listening());
    const QString url = server.BaseUrl() + "/operation";
    const struct {
        QStringList arguments;
        const char* operation;
        // The third case shows that arguments after the first are ignored.
        const char* desc;
    } cases[] = {{{"0"}, "41", "软件安装"}, {{"1"}, "42", "软件卸载"}, {{"0", "x", "y"}, "41", "软件安装"}};
    const QRegularExpression timeForm("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000$");
    // The server keeps its requests across the cases, so the expected total grows by one with each
    // run: 1, 2, 3.
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The record's time has whole seconds only: a run at 08:30:05.900 sends 08:30:05, which
        // would seem to lie before its own start without this slack.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        EXPECT_EQ(RunBeacon(c.arguments, url), 0);
        ASSERT_EQ(server.Requests().size(), ++expected);
        const netkit::HttpRequest request = server.Requests().last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.Path(), "/operation");
        EXPECT_TRUE(request.Header("Content-Type").startsWith("application/json"));
        const Json::Value body = ParseJson(request.body.toStdString());
        ASSERT_EQ(body.getMemberNames(), std::vector<std::string>{"log"});
        const Json::Value document = ParseJson(DecipherLog(body["log"].asString()));
        ASSERT_TRUE(document["optrecord"].isArray());
        ASSERT_EQ(document["optrecord"].size(), 1u);
        const Json::Value record = document["optrecord"][0];
        EXPECT_EQ(record["operationtype"].asString(), c.operation);
        EXPECT_EQ(record["desc"].asString(), c.desc);
        EXPECT_EQ(record["layercnt"].asString(), "0");
        // The type matters on the wire: firstlogin is a number, while layercnt is the text "0".
        ASSERT_TRUE(record["firstlogin"].isInt());
        EXPECT_EQ(record["firstlogin"].asInt(), 0);
        const QString time = QString::fromStdString(record["creattime"].asString());
        EXPECT_TRUE(timeForm.match(time).hasMatch()) << time.toStdString();
        // The first 19 characters are the date and time without the offset. They are parsed as
        // local time, and setTimeSpec then relabels the same clock reading as UTC without
        // converting it.
        QDateTime sent = QDateTime::fromString(time.left(19), "yyyy-MM-dd hh:mm:ss");
        sent.setTimeSpec(Qt::UTC);
        EXPECT_GE(sent, before.addSecs(-1));  // the time is UTC, not local time
        EXPECT_LE(sent, QDateTime::currentDateTimeUtc().addSecs(1));
        for (const char* key : {"boardthick", "impecalculation", "impeexport", "bommd5"}) {
            EXPECT_FALSE(record.isMember(key)) << key;
        }
        // This only forbids foreign keys and does not ask for all eight, because the machine
        // running the test may have no usable MAC or IPv4 address.
        for (const std::string& key : record.getMemberNames()) {
            const std::vector<std::string> allowed{"unionuser", "ip", "operationtype", "desc", "layercnt",
                                                   "firstlogin", "mac", "creattime"};
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), key), allowed.end()) << key;
        }
        // The MAC stands in both of its keys, or in neither.
        EXPECT_EQ(record["unionuser"].asString(), record["mac"].asString());
        // A missing key reads as a null value whose text is "", so the comparison above also holds
        // when both keys are absent; the form is checked only when there is a MAC.
        if (record.isMember("mac")) {
            EXPECT_TRUE(QRegularExpression("^[0-9A-F]{12}$").match(QString::fromStdString(record["mac"].asString())).hasMatch());
        }
    }
}

TEST(InstallBeacon, AnyOtherArgumentSendsNothing) {
    netkit::HttpTestServer server;
    ASSERT_TRUE(server.Listening());
    const QString url = server.BaseUrl() + "/operation";
    // The empty list covers a start with no argument, where only the program name is present and
    // main returns before it collects anything.
    for (const QStringList& arguments : {QStringList{"2"}, QStringList{"install"}, QStringList{"01"}, QStringList{}}) {
        EXPECT_EQ(RunBeacon(arguments, url), 0) << arguments.join(' ').toStdString();
    }
    // Each run has ended, and a beacon waits for the answer to what it sends,
    // which the server records before it answers: nothing came.
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST(InstallBeacon, ASilentServerEndsTheRunAfterItsReplyLimitWithZero) {
    netkit::HttpTestServer server;
    ASSERT_TRUE(server.Listening());
    netkit::HttpReply silence;
    silence.behaviour = netkit::HttpReply::Behaviour::Silence;
    server.SetDefaultReply(silence);
    // A hung run would give -1, so 0 means the beacon gave up by itself. The single request below
    // shows that it does not try again after the limit.
    EXPECT_EQ(RunBeacon({"0"}, server.BaseUrl() + "/operation"), 0);
    EXPECT_EQ(server.Requests().size(), 1);
}

// A server that answers one byte every 200 ms is never idle for the 2 s
// reply limit; the total limit (four times it, 8 s) still ends the run, long
// before the 240 s the whole answer would take.
TEST(InstallBeacon, ATricklingServerEndsTheRunAtItsTotalLimit) {
    netkit::HttpTestServer server;
    ASSERT_TRUE(server.Listening());
    netkit::HttpReply trickle;
    trickle.behaviour = netkit::HttpReply::Behaviour::Trickle;
    trickle.body = QByteArray(1200, 't');
    trickle.pieceIntervalMs = 200;
    server.SetDefaultReply(trickle);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(RunBeacon({"0"}, server.BaseUrl() + "/operation"), 0);
    // The floor lies well above the 2 s reply limit and a second below the 8 s total, so it proves
    // that the trickle kept the run alive until the total limit ended it.
    EXPECT_GE(took.elapsed(), 7000);
    EXPECT_LT(took.elapsed(), kHangMs);
    EXPECT_EQ(server.Requests().size(), 1);
}
