/*
 * Checks how messages reach a target and how values are read from an ini file. A message sent on
 * the receiver's own thread is handled at once, after anything already queued; one that is posted,
 * or sent from another thread, waits until the receiver's thread delivers it. RecordingTarget
 * keeps what it has handled, so Messages and Codes show delivery and not mere sending. The ini
 * reader matches names without regard to case and falls back to the caller's default.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/IniFile.h"
#include "platform/testsupport/RecordingTarget.h"
#include "workspace_env.h"

using platform::Message;
using platform::RecordingTarget;

namespace {

// Counts queued messages apart from handled ones, so a test can tell that a message is waiting.
// The test reads the count after joining the worker.
class CountingTarget : public RecordingTarget {
public:
    int queued = 0;

protected:
    void OnQueued() override { ++queued; }
};

}  // namespace

TEST(MessageTarget, SendOnTheReceiverThreadIsHandledAtOnceWithItsTextCopied) {
    RecordingTarget target;
    {
        std::wstring text = L"#3, seg, r5mil";
        target.Send(Message::Text(1144, text));
        // The source string is changed after the send; the recorded message must still hold the
        // first text, so it can't refer to the caller's buffer.
        text.assign(L"overwritten");
    }
    target.Send(Message::Points(1125, {1, 2}, {3, 4.5}));
    const auto got = target.Messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(*got[0].text, L"#3, seg, r5mil");
    EXPECT_EQ((*got[1].points)[1].y, 4.5);
    EXPECT_FALSE(got[1].text.has_value());
}

TEST(MessageTarget, WorkerSendReturnsAtOnceAndArrivesInOrderAfterEarlierOnes) {
    CountingTarget target;
    target.Post(Message::Plain(1174));
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) target.Send(Message::Plain(1164, i));
    });
    worker.join();
    // Nothing ran on the worker: the receiver has not pumped yet.
    EXPECT_TRUE(target.Messages().empty());
    // One posted message and 50 from the worker make 51.
    EXPECT_EQ(target.queued, 51);
    // A send on the receiver's thread first delivers what is queued.
    target.Send(Message::Plain(1184));
    // The 51 queued messages come first, then the one just sent, 52 in all: the posted one at
    // index 0, the worker's at 1 to 50 in sending order, and the direct one last.
    const auto got = target.Messages();
    ASSERT_EQ(got.size(), 52u);
    EXPECT_EQ(got.front().code, 1174u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(got[1 + i].wparam, i);
    EXPECT_EQ(got.back().code, 1184u);
}

TEST(MessageTarget, DeliverQueuedOnlyOnTheReceiverThreadAndNullTargetLosesMessages) {
    RecordingTarget target;
    target.Post(Message::Plain(1124));
    // Starts at a value the call is not expected to return, so the 0 checked below must come from
    // the worker's call.
    std::size_t fromWorker = 99;
    std::thread([&] { fromWorker = target.DeliverQueued(); }).join();
    EXPECT_EQ(fromWorker, 0u);
    EXPECT_EQ(target.DeliverQueued(), 1u);
    EXPECT_EQ(target.Codes(), std::vector<std::uint32_t>{1124});
    platform::SendTo(nullptr, Message::Plain(1124));  // must not crash
}

TEST(ProfileReader, WindowsProfileSemantics) {
    const std::string path = workspace_env::Home() + "/t.ini";
    // The other section holds the same key with a different value, and the wanted section appears
    // twice, so a reader that ignored sections or merged equal ones would fail the cases below.
    workspace_env::WriteFile(path,
                             "\xEF\xBB\xBF; comment\n"
                             "[Other]\ngtl=Wrong\n"
                             "[ layerconfig ]\r\n"
                             "  GTL =  Top Copper  \r\n"
                             "gtl=Second\n"
                             "gto=\n"
                             "long=" +
                                 std::string(300, 'x') +
                                 "\n"
                                 "wide=" +
                                 std::string("\xE4\xB8\xAD\xE6\x96\x87") +
                                 "\n"
                                 "[LayerConfig]\ngbl=From the second section\n");
    // max limits the length of the result: the value of 300 characters is cut to 255, and with a
    // limit of 1 the first of two characters stays whole with its three bytes.
    struct Case {
        const char* section;
        const char* key;
        std::string expected;
        std::size_t max;
    };
    const Case cases[] = {
        {"LayerConfig", "gtl", "Top Copper", 255},  // case, blanks, CR, first match
        {"LAYERCONFIG", "Gtl", "Top Copper", 255},
        {"LayerConfig", "gto", "", 255},      // empty value is not the default
        {"LayerConfig", "gko", "dflt", 255},  // missing key
        {"Missing", "gtl", "dflt", 255},      // missing section
        {"LayerConfig", "gbl", "dflt", 255},  // only the first matching section counts
        {"LayerConfig", "long", std::string(255, 'x'), 255},
        {"LayerConfig", "wide", "\xE4\xB8\xAD", 1},  // cut in code points
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::GetProfileString(path, c.section, c.key, "dflt", c.max), c.expected)
            << c.section << "/" << c.key;
    // A file that doesn't exist gives the default, just like a missing section or key.
    EXPECT_EQ(platform::GetProfileString(path + ".none", "LayerConfig", "gtl", "dflt", 255), "dflt");
}
