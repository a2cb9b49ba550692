// The facade's usage records: stamping, batching, immediate ids, the wire
// fields and the upload that never holds the list's lock.
#include <gtest/gtest.h>

#include <QThread>

#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "deskshell/testsupport/HeldHttpAnswer.h"

namespace {

// Starts each test logged in, because records made while nobody is logged in are dropped.
class UsageTest : public FacadeFixture {
protected:
    // Logs in and forgets the login's own immediate upload.
    void SetUp() override {
        // The mark is taken after the login has returned, so that the upload caused by the login
        // counts as past.
        FacadeFixture::SetUp();
        ASSERT_EQ(LogInUser(DisplayName()), 0);
        m_mark = m_http.Requests().size();
    }
    static Json::Value DisplayName() {
        Json::Value data(Json::objectValue);
        data["username"] = "Carol C.";
        return data;
    }
    // Yields a null value when nothing was posted. Its size is 0, so the caller's size check fails
    // cleanly instead of reading from an empty list.
    Json::Value OnlyUpload() const {
        const auto posts = Posts("/operation");
        EXPECT_EQ(posts.size(), 1);
        return posts.isEmpty() ? Json::Value() : UsageRecordsOf(posts.last().body);
    }
};

}  // namespace

TEST(UsageTime, TheTimeTextIsUtcWithOneBlankBeforeTheZone) {
    const QDateTime utc(QDate(2021, 3, 1), QTime(8, 5, 9), Qt::UTC);
    EXPECT_EQ(ZrNetConnect::RecordTime(utc), "2021-03-01 08:05:09 +0000");
    // 16:05:09 at eight hours east is 08:05:09 UTC, so both inputs must give the same text.
    const QDateTime east(QDate(2021, 3, 1), QTime(16, 5, 9), Qt::OffsetFromUTC, 8 * 3600);
    EXPECT_EQ(ZrNetConnect::RecordTime(east), "2021-03-01 08:05:09 +0000");
}

// The limit of 50 counts the record being added: the list is sent and emptied within that same
// call.
TEST_F(UsageTest, FortyNineRecordsWaitAndTheFiftiethSendsAll) {
    for (int i = 0; i < 49; ++i) Net()->AddOperationRecord(ZrOperationInfo(8));
    EXPECT_EQ(Net()->PendingRecordCount(), 49);
    EXPECT_TRUE(Posts("/operation").isEmpty());
    Net()->AddOperationRecord(ZrOperationInfo(8));
    EXPECT_EQ(Net()->PendingRecordCount(), 0);
    const Json::Value records = OnlyUpload();
    ASSERT_EQ(records.size(), 50u);
    EXPECT_EQ(records[49]["desc"].asString(), "输出Gerber");
}

// Id 16 waits while id 3 triggers an upload at once. The waiting records go first and the
// triggering one comes last.
TEST_F(UsageTest, AnImmediateIdSendsEverythingPendingInOrder) {
    for (int i = 0; i < 10; ++i) Net()->AddOperationRecord(ZrOperationInfo(16, i));
    Net()->AddOperationRecord(ZrOperationInfo(3));
    const Json::Value records = OnlyUpload();
    ASSERT_EQ(records.size(), 11u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(records[i]["operationtype"].asString(), "16");
        EXPECT_EQ(records[i]["layercnt"].asString(), std::to_string(i));
    }
    EXPECT_EQ(records[10]["operationtype"].asString(), "3");
    EXPECT_EQ(records[10]["desc"].asString(), "AD");
}

TEST_F(UsageTest, RecordsOfNobodyLoggedInAreDroppedForGood) {
    Net()->SetLoginState(0);
    Net()->AddOperationRecord(ZrOperationInfo(16));
    // Even an id that is otherwise sent at once causes no upload in this state.
    Net()->AddOperationRecord(ZrOperationInfo(3));
    EXPECT_EQ(Net()->PendingRecordCount(), 0);
    Net()->SetLoginState(1);
    // Id 4 is sent at once too. Its upload holds one record, which shows that the earlier two were
    // discarded and not kept for later.
    Net()->AddOperationRecord(ZrOperationInfo(4));
    const Json::Value records = OnlyUpload();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["operationtype"].asString(), "4");
}

TEST_F(UsageTest, TheWireFieldsOfARecord) {
    ZrOperationInfo timed(1);
    timed.usageSeconds = 90;
    Net()->AddOperationRecord(timed);
    // The thickness is a 64-bit value of which the low 32 bits are sent: 2^32 + 16 arrives as 16.
    // Id 99 has no text of its own and gets the one for unknown operations.
    ZrOperationInfo unknown(99, 6, (qint64(1) << 32) + 16, 3, 2);
    unknown.bomMd5 = "abc";
    unknown.firstLogin = 1;
    Net()->AddOperationRecord(unknown);
    // Neither id 1 nor id 99 sends by itself, so both records leave in this one upload.
    Net()->UploadOperationRecords();
    const Json::Value records = OnlyUpload();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["operationtype"].asString(), "1");
    // The seconds of use travel inside the description, in brackets.
    EXPECT_EQ(records[0]["desc"].asString(), "软件使用时长[90]");
    EXPECT_EQ(records[1]["desc"].asString(), "未知操作");
    EXPECT_EQ(records[1]["layercnt"].asString(), "6");
    EXPECT_EQ(records[1]["boardthick"].asInt(), 16);
    EXPECT_EQ(records[1]["impecalculation"].asInt(), 3);
    EXPECT_EQ(records[1]["impeexport"].asInt(), 2);
    EXPECT_EQ(records[1]["firstlogin"].asInt(), 1);
    EXPECT_EQ(records[1]["bommd5"].asString(), "abc");
    EXPECT_EQ(records[1]["unionuser"].asString(), "Carol C.");
    if (!Net()->GetMacAddress().isEmpty())
        EXPECT_EQ(records[1]["mac"].asString(), Net()->GetMacAddress().toStdString());
    const std::string time = records[1]["creattime"].asString();
    // 19 characters of date and time plus six for the blank and the zone.
    ASSERT_EQ(time.size(), 25u);
    EXPECT_EQ(time.substr(19), " +0000");
}

// Records are not kept for another try: the list is empty after the failure, and a later upload to
// a working server has nothing to post.
TEST_F(UsageTest, AFailedUploadEmptiesTheListAllTheSame) {
    WriteIni(QString("http://127.0.0.1:%1").arg(UnusedLoopbackPort()));
    for (int i = 0; i < 3; ++i) Net()->AddOperationRecord(ZrOperationInfo(16));
    Net()->UploadOperationRecords();
    EXPECT_EQ(Net()->PendingRecordCount(), 0);
    WriteIni(m_http.BaseUrl());
    Net()->UploadOperationRecords();
    EXPECT_TRUE(Posts("/operation").isEmpty());
}

// Proves that the list's lock is not held during the network exchange. If it were, the second add
// would block before the answer is released, and the test would hang.
TEST_F(UsageTest, RecordsAreAddedWhileAnUploadIsOnItsWay) {
    HeldHttpAnswer held(m_http, "/operation", AnswerWith("{}"));
    Net()->AddOperationRecord(ZrOperationInfo(16));
    std::unique_ptr<QThread> uploader(QThread::create([] { Net()->UploadOperationRecords(); }));
    uploader->start();
    // The arrived request shows that the uploader has already taken its batch. Adding the second
    // record earlier could put it into that same batch.
    ASSERT_TRUE(m_http.WaitForRequests(m_mark + 1, eventwaits::kHangMs));
    // The upload waits for its answer; the list is free all the while.
    Net()->AddOperationRecord(ZrOperationInfo(17));
    EXPECT_TRUE(uploader->isRunning());
    EXPECT_EQ(Net()->PendingRecordCount(), 1);
    // Has to come before wait(), since the uploader cannot finish without its answer.
    held.Release();
    uploader->wait();
    ASSERT_EQ(UsageRecordsOf(Posts("/operation").first().body).size(), 1u);
}
