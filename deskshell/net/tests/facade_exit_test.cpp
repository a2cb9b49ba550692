// The facade's AppExit: the usage time is recorded and everything pending is
// uploaded, and valuations are refused from then on (a program of its own:
// the facade stays closing until the process ends).
#include <gtest/gtest.h>

#include <QThread>

#include "deskshell/net/tests/facade_test_support.h"

using FacadeExitTest = FacadeFixture;

TEST_F(FacadeExitTest, ExitRecordsTheUsageTimeUploadsAndRefusesValuations) {
    ASSERT_EQ(LogInUser(), 0);
    m_mark = m_http.Requests().size();
    Net()->SetStartTime();
    Net()->AddOperationRecord(ZrOperationInfo(16));
    // At least a second of use, however long the pause really takes.
    QThread::sleep(1);
    Net()->AppExit();
    const auto posts = Posts("/operation");
    ASSERT_EQ(posts.size(), 1);
    const Json::Value records = UsageRecordsOf(posts.last().body);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["operationtype"].asString(), "16");
    EXPECT_EQ(records[1]["operationtype"].asString(), "1");
    const std::string desc = records[1]["desc"].asString();
    EXPECT_EQ(desc.rfind("软件使用时长[", 0), 0u) << desc;
    EXPECT_NE(desc, "软件使用时长[0]");

    const int calls = DispatchCallsSinceStart();
    ZrNetOrderInfoData form;
    form.bcount = "5";
    ZrNetOrderValuationResult result;
    result.total = "untouched";
    QString message;
    EXPECT_EQ(Net()->GetOrderValuation(form, result, message), -1);
    EXPECT_EQ(result.total, "untouched");
    EXPECT_EQ(result.bcount, "");
    EXPECT_EQ(DispatchCallsSinceStart(), calls);
}
