#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "deskshell/net/tests/service_test_support.h"

namespace {

class ClientExitTest : public ServiceFixture {};

}  // namespace

// The client's result threads are gone afterwards, so this program holds
// this one test only.
TEST_F(ClientExitTest, ClearResourceEndsAtOnceWithAPollBlockedInADispatchCall) {
    AcceptUploads();
    ServiceClientSettings::Instance().SetTransTime("AD", 1);
    QString md5;
    QString tool;
    ASSERT_EQ(UpdateFile(WriteDesign("blocked.pcb"), md5, tool), 0);
    // The poll of that command goes to a service that never answers, with
    // the facade's receive time-out of more than half an hour.
    netkit::DispatchTestServer silent;
    silent.SetRaw(netkit::DispatchTestServer::Raw::Silence);
    ServiceClientSettings::Instance().SetService("127.0.0.1", silent.Port(), 1000, 2000000);
    ASSERT_TRUE(WaitUntil([&] { return silent.Calls().size() == 1; }));
    EXPECT_EQ(silent.Calls().at(0).method, "GetTransResultRequest");

    // A second conversion is pending behind it, an hour away.
    ServiceClientSettings::Instance().SetService("127.0.0.1", m_dispatch.Port(), 1000, 5000);
    ServiceClientSettings::Instance().SetTransTime("AD", 3600);
    QString secondMd5;
    ASSERT_EQ(UpdateFile(WriteDesign("pending.pcb"), secondMd5, tool), 0);

    QElapsedTimer timer;
    timer.start();
    Client()->ClearResource();
    // Well below the receive time-out: the blocked call was cut short.
    EXPECT_LT(timer.elapsed(), 20000);
    // The threads have ended and what they queued was delivered; the pause
    // only gives a wrong result a chance to show (a slower machine can hide
    // one, never fail the test).
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(m_collector.results.isEmpty());

    // Uploads still run; no result will come.
    EXPECT_EQ(UpdateFile(WriteDesign("after.pcb"), md5, tool), 0);
    Client()->ClearGetResultCmd(md5);
    EXPECT_TRUE(m_collector.results.isEmpty());
}
