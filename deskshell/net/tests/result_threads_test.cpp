#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <QTemporaryDir>

#include "deskshell/net/ResultQueue.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZRThreadDownLoad.h"
#include "deskshell/net/ZRThreadGetResult.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/net/tests/http_test_support.h"
#include "deskshell/net/tests/net_test_support.h"
#include "deskshell/net/tests/result_test_support.h"
#include "deskshell/testsupport/netkit/DispatchTestServer.h"

using netkit::DispatchTestServer;

namespace {

std::int64_t Now() {
    return ZrGetResultCmd().created;
}

ZrGetResultCmd Command(const char* token, std::int64_t dueIn, bool force = false) {
    ZrGetResultCmd command;
    command.token = token;
    command.due = command.created + dueIn;
    command.force = force;
    return command;
}

// A poll thread wired to a collector on the test thread as the client wires
// it, talking to `port` with the loopback time-outs or the receive time-out
// given.
class PollFixture : public ::testing::Test {
protected:
    void Start(int port, int receiveTimeoutMs = LoopbackDispatch(0).receiveTimeoutMs) {
        ServiceClientSettings::Instance().SetService("127.0.0.1", port, LoopbackDispatch(0).connectTimeoutMs,
                                                     receiveTimeoutMs);
        QObject::connect(&m_poll, &ZRThreadGetResult::processHttpData, &m_collector, &ResultCollector::Answer,
                         Qt::BlockingQueuedConnection);
        m_poll.start();
    }
    void TearDown() override {
        m_poll.SetStop();
        m_poll.AbortDispatch();
        m_poll.WaitFinished();
    }
    // Lets the poll thread make several passes while the test thread serves
    // its emissions.
    void Passes(int ms = 300) {
        QElapsedTimer timer;
        timer.start();
        WaitUntil([&] { return timer.elapsed() > ms; });
    }

    DispatchSettingsGuard m_dispatch;
    ServiceStateGuard m_state;
    ResultCollector m_collector;
    ZRThreadGetResult m_poll;
};

std::string PolledMd5(const netkit::DispatchCall& call) {
    ServiceEnvelope request;
    request.FromJson(call.argument);
    return request.body.md5;
}

}  // namespace

TEST(ResultQueues, KeysTakenGetTheFirstFreeSuffix) {
    QMap<QString, int> queue;
    EXPECT_EQ(InsertWithUniqueKey(queue, QStringLiteral("m"), 1), "m");
    EXPECT_EQ(InsertWithUniqueKey(queue, QStringLiteral("m"), 2), "m_1");
    EXPECT_EQ(InsertWithUniqueKey(queue, QStringLiteral("m"), 3), "m_2");
    queue.remove("m_1");
    EXPECT_EQ(InsertWithUniqueKey(queue, QStringLiteral("m"), 4), "m_1");
    EXPECT_EQ(InsertWithUniqueKey(queue, QString(), 5), "");
    EXPECT_EQ(queue.size(), 3);

    ZRThreadGetResult poll;
    QString key;
    ZrGetResultCmd command;
    EXPECT_FALSE(poll.GetFirstCmd(key, command));
    poll.PushData("b", Command("first", 0));
    poll.PushData("a", Command("second", 0));
    poll.PushData("", Command("ignored", 0));
    poll.PushData("a", Command("third", 0));
    ASSERT_TRUE(poll.GetFirstCmd(key, command));
    EXPECT_EQ(key, "a");
    EXPECT_EQ(command.token, "second");
    poll.RemoveCmd("a");
    poll.RemoveCmd("not queued");
    ASSERT_TRUE(poll.GetFirstCmd(key, command));
    EXPECT_EQ(key, "a_1");
    EXPECT_EQ(command.token, "third");
}

TEST(ResultQueues, BaseKeyDropsTheSuffix) {
    const std::pair<const char*, const char*> cases[] = {
        {"d41d8cd9", "d41d8cd9"}, {"d41d8cd9_1", "d41d8cd9"}, {"a_b_12", "a_b"}, {"", ""}, {"_3", ""}};
    for (const auto& c : cases) EXPECT_EQ(ZRThreadGetResult::BaseKey(c.first), c.second) << c.first;
}

TEST(ResultQueues, NewCommandIsDueNow) {
    const ZrGetResultCmd command;
    EXPECT_TRUE(command.token.isEmpty());
    EXPECT_EQ(command.due, command.created);
    EXPECT_EQ(command.expectedSeconds, 0);
    EXPECT_FALSE(command.force);
    EXPECT_LE(command.created, Now());
}

TEST_F(PollFixture, OnlyTheFirstKeyIsExaminedAndForcedOnesGoAtOnce) {
    DispatchTestServer server;
    server.SetAnswer("GetTransResultRequest", "answer");
    Start(server.Port());
    // The later command goes first, so that the first key is never one that
    // is due, whenever the thread looks.
    m_poll.PushData("aaa", Command("T-a", 60));
    m_poll.PushData("bbb", Command("T-b", 0));
    // The first key is a minute away and holds back the one behind it. (The
    // passes only give a wrong poll the chance to happen: a slower machine
    // makes fewer of them, which can hide a fault but never fail the test.)
    Passes();
    EXPECT_TRUE(server.Calls().empty());

    m_poll.PushData("a00", Command("T-0", 60, true));
    ASSERT_TRUE(WaitUntil([&] { return m_collector.answers.size() == 1; }));
    EXPECT_EQ(m_collector.answers.at(0), "answer");
    ASSERT_EQ(server.Calls().size(), 1u);
    ServiceEnvelope request;
    ASSERT_EQ(request.FromJson(server.Calls().at(0).argument), 0);
    EXPECT_EQ(request.version, "V1.5");
    EXPECT_FALSE(request.timestamp.empty());
    EXPECT_EQ(request.sign.size(), 64u);
    EXPECT_EQ(request.body.token, "T-0");
    EXPECT_EQ(request.body.md5, "a00");
    EXPECT_EQ(server.Calls().at(0).argument.find("gerberresult"), std::string::npos);

    // Withdrawn before it was due: never polled; the one behind it goes,
    // and leaves the queue just after its answer was handed over.
    m_poll.RemoveCmd("aaa");
    ASSERT_TRUE(WaitUntil([&] { return m_collector.answers.size() == 2; }));
    QString key;
    ZrGetResultCmd command;
    EXPECT_TRUE(WaitUntil([&] { return !m_poll.GetFirstCmd(key, command); }));
    // With the queue empty no further poll can follow.
    ASSERT_EQ(server.Calls().size(), 2u);
    EXPECT_EQ(PolledMd5(server.Calls().at(1)), "bbb");
}

TEST_F(PollFixture, FailedDispatchGivesTheLocalAnswer1106) {
    Start(UnusedLoopbackPort());
    m_poll.PushData("feed_1", Command("T-x", 0));
    ASSERT_TRUE(WaitUntil([&] { return m_collector.answers.size() == 1; }));
    const ServiceBody body = BodyOf(m_collector.answers.at(0));
    EXPECT_EQ(body.code, "1106");
    EXPECT_EQ(body.md5, "feed");
    EXPECT_EQ(body.token, "T-x");
    ServiceEnvelope answer;
    answer.FromJson(m_collector.answers.at(0).toStdString());
    EXPECT_FALSE(answer.sign.empty());
    // Not retried: the command leaves the queue once its answer is handed
    // over (just after the emission), and no second answer follows.
    QString key;
    ZrGetResultCmd command;
    EXPECT_TRUE(WaitUntil([&] { return !m_poll.GetFirstCmd(key, command); }));
    // A pause in which a wrong retry could still answer: a slower machine
    // can only hide such a fault, never fail the test.
    Passes(100);
    EXPECT_EQ(m_collector.answers.size(), 1);
}

TEST_F(PollFixture, StopDuringABlockedDispatchCallEndsAtOnce) {
    DispatchTestServer server;
    server.SetRaw(DispatchTestServer::Raw::Silence);
    // As the facade sets it: the call alone would wait more than half an hour.
    Start(server.Port(), 2000000);
    m_poll.PushData("slow", Command("T", 0));
    ASSERT_TRUE(WaitUntil([&] { return server.Calls().size() == 1; }));
    QElapsedTimer timer;
    timer.start();
    m_poll.SetStop();
    m_poll.AbortDispatch();
    m_poll.WaitFinished();
    EXPECT_LT(timer.elapsed(), 20000);
    // Stopping: the failed call's answer is not handed over.
    EXPECT_TRUE(m_collector.answers.isEmpty());
}

TEST_F(PollFixture, WaitFinishedServesAnEmissionInProgress) {
    DispatchTestServer server;
    // Set on the poll thread as its emission begins, before the blocking
    // call to the collector (connected after this receiver) is queued.
    std::atomic<bool> emitting{false};
    QObject::connect(&m_poll, &ZRThreadGetResult::processHttpData, &m_poll,
                     [&emitting](const QString&, QString*) { emitting = true; }, Qt::DirectConnection);
    Start(server.Port());
    m_poll.PushData("k", Command("T", 0, true));
    // The test thread serves no event: the poll thread blocks in its
    // emission, past the point where a stop would have kept it back.
    QElapsedTimer waited;
    waited.start();
    while (!emitting && waited.elapsed() < eventwaits::kHangMs) QThread::msleep(1);
    ASSERT_TRUE(emitting);
    ASSERT_EQ(server.Calls().size(), 1u);
    m_poll.SetStop();
    m_poll.WaitFinished();
    EXPECT_TRUE(m_poll.isFinished());
    EXPECT_EQ(m_collector.answers.size(), 1);
}

namespace {

// The folder in /proc of this process's thread named `name` (Qt names a
// started thread by its object name); empty when there is none.
std::filesystem::path TaskFolder(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        std::getline(comm, taskName);
        if (taskName == name) return task.path();
    }
    return {};
}

// The voluntary context switches of the thread named `name`; -1 when there
// is none.
long ThreadSwitches(const std::string& name) {
    const std::filesystem::path task = TaskFolder(name);
    if (task.empty()) return -1;
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// Whether the thread named `name` sleeps in the kernel (state S in its stat
// line).
bool ThreadSleeps(const std::string& name) {
    const std::filesystem::path task = TaskFolder(name);
    if (task.empty()) return false;
    std::ifstream stat(task / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && line.compare(end, 4, ") S ") == 0;
}

}  // namespace

// Idle, both threads sleep until there is work: a few wake-ups in half a
// second, where a pass every 10 ms made fifty. (The half second is a span to
// count in: a slower machine makes a polling thread wake less often, which
// can hide a fault but never fail the test.)
TEST(ResultThreads, IdleThreadsDoNotWake) {
    ZRThreadGetResult poll;
    ZRThreadDownLoad download;
    poll.setObjectName(QStringLiteral("idle-poll"));
    download.setObjectName(QStringLiteral("idle-download"));
    poll.start();
    download.start();
    // Counted from when both have gone to sleep after their start.
    ASSERT_TRUE(WaitUntil([] { return ThreadSleeps("idle-poll") && ThreadSleeps("idle-download"); }));
    const long pollBefore = ThreadSwitches("idle-poll"), downloadBefore = ThreadSwitches("idle-download");
    QThread::msleep(500);
    EXPECT_LE(ThreadSwitches("idle-poll") - pollBefore, 3);
    EXPECT_LE(ThreadSwitches("idle-download") - downloadBefore, 3);
    // A stop wakes them: idle, they would otherwise sleep on for good (the
    // bound only has to tell that from a wake-up, on a loaded machine too).
    QElapsedTimer timer;
    timer.start();
    poll.SetStop();
    download.SetStop();
    poll.WaitFinished();
    download.WaitFinished();
    EXPECT_LT(timer.elapsed(), 20000);
}

// A command that falls due while the thread waits is polled then, without
// anything else waking the thread.
TEST_F(PollFixture, CommandIsPolledWhenItFallsDue) {
    DispatchTestServer server;
    server.SetAnswer("GetTransResultRequest", "answer");
    // When the poll's answer is emitted, on the poll thread: after the poll.
    std::atomic<qint64> answeredMs{0};
    QObject::connect(&m_poll, &ZRThreadGetResult::processHttpData, &m_poll,
                     [&answeredMs](const QString&, QString*) { answeredMs = QDateTime::currentMSecsSinceEpoch(); },
                     Qt::DirectConnection);
    Start(server.Port());
    const ZrGetResultCmd later = Command("T", 2);
    m_poll.PushData("later", later);
    ASSERT_TRUE(WaitUntil([&] { return m_collector.answers.size() == 1; }));
    EXPECT_EQ(PolledMd5(server.Calls().at(0)), "later");
    // Not polled before it fell due (its due time is in seconds).
    EXPECT_GE(answeredMs.load(), later.due * 1000);
}
