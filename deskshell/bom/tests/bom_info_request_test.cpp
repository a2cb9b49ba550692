// The BOM information record and its signed request, the ledger of
// reported contents and the upload decision, without a widget or a network:
// the services are scripted and every post is kept.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <atomic>
#include <thread>

#include "deskshell/bom/BomInfoRequest.h"
#include "deskshell/bom/BomInfoUpload.h"
#include "deskshell/bom/tests/bom_sign_support.h"

namespace {

// Checks how a BOM report is built, signed and sent at most once per content. A request turns its
// record into a JSON body, packs that as base64 into an envelope with time and version, and signs
// the joined pairs with the key. RunBomInfoUpload takes the file's MD5, reserves it in the ledger,
// uploads the file, posts the signed request and then marks or releases the MD5. The scripted
// services stand in for the hash, the file server and the post, so the tests can count how far
// each run got.
QJsonObject ObjectOf(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

}  // namespace

TEST(BomInfoRequestTest, BodyListsTheNumbersAndOnlyTheTextsThatAreSet)
{
    BomInfoRequest request;
    request.usernum = 7;
    request.componentcount = 12;
    request.errorcount = 0;
    EXPECT_EQ(request.version, "V1.1");
    // QJsonObject writes its keys in sorted order, which fixes this text. A count of 0 is still
    // written, while the unset md5 and originalbom are left out.
    EXPECT_EQ(request.bodyJson(), R"({"componentcount":12,"errorcount":0,"usernum":7})");
    request.md5 = "0cc175b9c0f1b6a831c399e269772661";
    // The quotes in the address must come out escaped in the JSON, while & and = stay as they are.
    request.originalbom = "https://files.example.test/b?x=1&y=\"2\"";
    EXPECT_EQ(request.bodyJson(), R"({"componentcount":12,"errorcount":0,"md5":"0cc175b9c0f1b6a831c399e269772661",)"
                                  R"("originalbom":"https://files.example.test/b?x=1&y=\"2\"","usernum":7})");
}

TEST(BomInfoRequestTest, SignedTextJoinsSortedPairsUnescaped)
{
    const QString key = "K3y-0123456789ab";
    // Without parameters the result is empty, not a lone "Key=" pair.
    EXPECT_EQ(BomInfoRequest::signRequestParams({}, key), "");
    const struct {
        QMap<QString, QString> parameters;
        QString expected;
    } cases[] = {
        {{{"b", "2"}, {"a", "1"}}, "a=1&b=2&Key=" + key},
        {{{"version", "V1.1"}, {"body", "a&b=c"}, {"timestamp", "9"}}, "body=a&b=c&timestamp=9&version=V1.1&Key=" + key},
        {{{"Z", "upper"}, {"a", ""}}, "Z=upper&a=&Key=" + key},  // text order: upper case first
    };
    // QMap iterates by key, so the order in which a case lists its pairs does not matter. Values
    // go in raw: "a&b=c" keeps its separators, and an empty value still gives "a=".
    for (const auto& c : cases)
        EXPECT_EQ(BomInfoRequest::signRequestParams(c.parameters, key), c.expected);
}

TEST(BomInfoRequestTest, SignedJsonSignsBodyTimestampAndVersionWithTheKey)
{
    BomInfoRequest request;
    request.usernum = 41;
    request.componentcount = 3;
    request.errorcount = 1;
    request.md5 = "ab";
    // The ü makes the base64 check depend on the body being encoded as UTF-8.
    request.originalbom = "https://files.example.test/ü.xlsx";
    request.signKey = "P91R2Z9P5V9h9p8j";
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QString first = request.signedJson();
    const QJsonObject envelope = ObjectOf(first);
    EXPECT_EQ(envelope.keys(), (QStringList{"body", "sign", "timestamp", "version"}));
    EXPECT_FALSE(first.contains(' ') || first.contains('\n'));
    EXPECT_EQ(QByteArray::fromBase64(envelope.value("body").toString().toLatin1()), request.bodyJson().toUtf8());
    // The timestamp travels as text: a JSON number would read as an empty string here, become 0
    // and fail the lower bound.
    const qint64 stamp = envelope.value("timestamp").toString().toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(envelope.value("version").toString(), "V1.1");
    // The signature covers the base64 text of the body, not the JSON inside it, with the pairs in
    // key order and the key last.
    const QString signedText = "body=" + envelope.value("body").toString() + "&timestamp=" +
                               envelope.value("timestamp").toString() + "&version=V1.1&Key=P91R2Z9P5V9h9p8j";
    EXPECT_EQ(envelope.value("sign").toString(), IndependentMd5(signedText));
    EXPECT_EQ(request.sign, envelope.value("sign").toString());

    // A second build keeps the body and the time even after the record
    // changed, so the request is the same.
    request.errorcount = 5;
    EXPECT_EQ(request.signedJson(), first);
    // Preset body and timestamp are used as they are.
    BomInfoRequest preset;
    preset.body = "Ym9keQ==";
    preset.timestamp = "1700000000";
    preset.signKey = "k";
    EXPECT_EQ(ObjectOf(preset.signedJson()).value("sign").toString(),
              IndependentMd5("body=Ym9keQ==&timestamp=1700000000&version=V1.1&Key=k"));
}

TEST(BomUploadLedgerTest, ReservationMarkAndRelease)
{
    BomUploadLedger ledger;
    // An empty MD5 can be neither reserved nor, as the end of this test shows, marked as uploaded.
    EXPECT_FALSE(ledger.reserve(""));
    EXPECT_TRUE(ledger.reserve("a"));
    EXPECT_FALSE(ledger.reserve("a"));  // another worker has it
    EXPECT_FALSE(ledger.isUploaded("a"));
    // Release makes the content free again, whereas a mark blocks it for good in this ledger.
    ledger.release("a");
    EXPECT_TRUE(ledger.reserve("a"));
    ledger.markUploaded("a");
    EXPECT_TRUE(ledger.isUploaded("a"));
    EXPECT_FALSE(ledger.reserve("a"));
    ledger.markUploaded("");
    EXPECT_FALSE(ledger.isUploaded(""));
}

TEST(BomUploadDecisionTest, ReplyStatusIsReadAsText)
{
    // Only a string counts as a status. The number 0 gives an empty text and so differs from "0",
    // as do a null, an array at the root and text that is not JSON.
    const struct {
        const char* reply;
        const char* status;
    } cases[] = {
        {R"({"status":"0"})", "0"}, {R"({"status":0})", ""},     {R"({"status":"1","msg":"x"})", "1"},
        {R"({"msg":"ok"})", ""},    {"not json", ""},            {R"(["status","0"])", ""},
        {"", ""},                   {R"({"status":null})", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BomInfoReplyStatus(c.reply), c.status) << c.reply;
}

namespace {

// Scripted services: the file's MD5, the file server's answer and the
// service's replies in turn; every post is kept.
struct ScriptedServices {
    QString md5 = "d41d8cd98f00b204e9800998ecf8427e";
    int uploadCode = 0;
    QString address = "https://files.example.test/bom.xlsx";
    QStringList replies;
    std::atomic<int> uploads{0};
    QStringList posts;
    QStringList urls;

    // The callbacks hold a pointer to this object, so it must outlive the services. Each call of
    // make() shares the same counters and remaining replies.
    BomUploadServices make()
    {
        BomUploadServices services;
        services.fileMd5 = [this](const QString&) { return md5; };
        services.uploadFile = [this](const QString&, QString& out) {
            ++uploads;
            out = address;
            return uploadCode;
        };
        services.post = [this](const QString& body, const QString& url, QString& reply) {
            posts << body;
            urls << url;
            // The post was recorded above, so an attempt that fails with this code still counts as
            // one.
            if (replies.isEmpty())
                return 4;
            reply = replies.takeFirst();
            return 0;
        };
        return services;
    }
};

BomUploadJob Job(const QString& user = "7")
{
    BomUploadJob job;
    job.filePath = "/data/bom.xlsx";
    job.componentCnt = 12;
    job.errorCnt = 2;
    job.userId = user;
    job.signKey = "P91R2Z9P5V9h9p8j";
    job.url = "http://127.0.0.1:1/bominfo";
    return job;
}

}  // namespace

TEST(BomUploadDecisionTest, AcceptedReportMarksTheContentOnce)
{
    ScriptedServices script;
    script.replies = QStringList{R"({"status":"0"})"};
    BomUploadLedger ledger;
    EXPECT_EQ(RunBomInfoUpload(Job(), ledger, script.make()), BomUploadOutcome::Reported);
    EXPECT_TRUE(ledger.isUploaded(script.md5));
    ASSERT_EQ(script.posts.size(), 1);
    EXPECT_EQ(script.urls[0], "http://127.0.0.1:1/bominfo");
    // Two layers: the envelope is JSON, and its body is base64 around the record's own JSON.
    const QJsonObject body = QJsonDocument::fromJson(
        QByteArray::fromBase64(ObjectOf(script.posts[0]).value("body").toString().toLatin1())).object();
    EXPECT_EQ(body.value("usernum").toInt(), 7);
    EXPECT_EQ(body.value("componentcount").toInt(), 12);
    EXPECT_EQ(body.value("errorcount").toInt(), 2);
    EXPECT_EQ(body.value("md5").toString(), script.md5);
    EXPECT_EQ(body.value("originalbom").toString(), script.address);
    // The same content again: nothing is sent.
    EXPECT_EQ(RunBomInfoUpload(Job(), ledger, script.make()), BomUploadOutcome::AlreadyDone);
    // The counters live in the script, not in the services, so 1 covers both runs.
    EXPECT_EQ(script.uploads.load(), 1);
    EXPECT_EQ(script.posts.size(), 1);
}

TEST(BomUploadDecisionTest, RefusalsAndFailuresLeaveTheContentForTheNextCheck)
{
    // A retry repeats the post but not the file upload: with "2" and then "0" as replies, the run
    // makes one upload and two posts and ends as Reported. Two attempts are the limit, as the
    // cases ending in Refused show. The user id is checked before the upload, so a bad one costs
    // no transfer.
    const struct {
        const char* name;
        QString user;
        QString md5;
        int uploadCode;
        QString address;
        QStringList replies;
        BomUploadOutcome outcome;
        int uploads;
        int posts;
    } cases[] = {
        {"number status, retried", "7", "m", 0, "a", {R"({"status":0})", R"({"status":0})"}, BomUploadOutcome::Refused, 1, 2},
        {"second reply accepted", "7", "m", 0, "a", {R"({"status":"2"})", R"({"status":"0"})"}, BomUploadOutcome::Reported, 1, 2},
        {"no reply twice", "7", "m", 0, "a", {}, BomUploadOutcome::Refused, 1, 2},
        {"file server refused", "7", "m", 2, "a", {}, BomUploadOutcome::UploadFailed, 1, 0},
        {"no file address", "7", "m", 0, "", {}, BomUploadOutcome::UploadFailed, 1, 0},
        {"unreadable file", "7", "", 0, "a", {}, BomUploadOutcome::NoFile, 0, 0},
        {"user id not decimal", "U-77", "m", 0, "a", {R"({"status":"0"})"}, BomUploadOutcome::BadUser, 0, 0},
        {"nobody logged in", "", "m", 0, "a", {R"({"status":"0"})"}, BomUploadOutcome::BadUser, 0, 0},
        {"hexadecimal id", "0x1F", "m", 0, "a", {R"({"status":"0"})"}, BomUploadOutcome::BadUser, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServices script;
        script.md5 = c.md5;
        script.uploadCode = c.uploadCode;
        script.address = c.address;
        script.replies = c.replies;
        BomUploadLedger ledger;
        EXPECT_EQ(RunBomInfoUpload(Job(c.user), ledger, script.make()), c.outcome);
        EXPECT_EQ(script.uploads.load(), c.uploads);
        EXPECT_EQ(script.posts.size(), c.posts);
        const bool reported = c.outcome == BomUploadOutcome::Reported;
        EXPECT_EQ(ledger.isUploaded(c.md5), reported);
        // Nothing stays reserved: the next check may try again.
        if (!reported && !c.md5.isEmpty())
            EXPECT_TRUE(ledger.reserve(c.md5));
    }
    // The script would still supply an MD5 here, so it is the empty path alone that gives NoFile.
    BomUploadJob noPath = Job();
    noPath.filePath.clear();
    ScriptedServices script;
    BomUploadLedger ledger;
    EXPECT_EQ(RunBomInfoUpload(noPath, ledger, script.make()), BomUploadOutcome::NoFile);
}

TEST(BomUploadDecisionTest, OverlappingWorkersReportOneContentOnce)
{
    // The first worker's file upload waits until the second worker has
    // made its decision.
    BomUploadLedger ledger;
    std::atomic<bool> secondDone{false};
    std::atomic<int> uploads{0};
    std::atomic<int> posts{0};
    BomUploadServices services;
    services.fileMd5 = [](const QString&) { return QStringLiteral("same"); };
    // The first worker holds its reservation while it spins here. The second must be turned away
    // before its own upload, because secondDone is set only after its run returns.
    services.uploadFile = [&](const QString&, QString& out) {
        ++uploads;
        while (!secondDone.load())
            std::this_thread::yield();
        out = "a";
        return 0;
    };
    services.post = [&](const QString&, const QString&, QString& reply) {
        ++posts;
        reply = R"({"status":"0"})";
        return 0;
    };
    // Starts with a value the test does not expect, so the check below passes only if the worker
    // stored its result. It is read after join, which makes a plain variable enough.
    BomUploadOutcome first = BomUploadOutcome::NoFile;
    std::thread worker([&] { first = RunBomInfoUpload(Job(), ledger, services); });
    // Once an upload has begun, the first worker has its reservation. Starting the second run
    // earlier could let that one win it.
    while (uploads.load() == 0)
        std::this_thread::yield();
    // AlreadyDone also covers content that is only reserved: nothing has been marked as uploaded
    // at this point.
    const BomUploadOutcome second = RunBomInfoUpload(Job(), ledger, services);
    // Must come before join, as the worker cannot leave its upload until this is set.
    secondDone.store(true);
    worker.join();
    EXPECT_EQ(second, BomUploadOutcome::AlreadyDone);
    EXPECT_EQ(first, BomUploadOutcome::Reported);
    EXPECT_EQ(uploads.load(), 1);
    EXPECT_EQ(posts.load(), 1);
}
