/*
 * Checks what creating a workspace does to the process and the disk: its starting state, the
 * settings file it reads or writes, and what workspaces share. Owned holds a workspace for one
 * scope, and StandardNames puts back the layer name table that creation fills from DMFLayer.ini. A
 * test that needs certain file contents or environment values must set them before it creates the
 * workspace.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrFontParse.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "workspace_env.h"

namespace {

// Compared byte for byte with the written file, so key order and line ends count.
const char* const kDefaultIni =
    "[LayerConfig]\ngto=Top Silk\ngts=Top Solder\ngtl=Top Layer\nInnerPrefix=Inner\nInnerPrefix_N=Inner\n"
    "gbl=Bot Layer\ngbs=Bot Solder\ngbo=Bot Silk\ndrl=Drl\ngko=Outline\n";

std::string IniPath() {
    return workspace_env::DataFolder() + "/DMFLayer.ini";
}

// Keeps the process-wide table of standard names as the test found it.
struct StandardNames {
    // Element i is the name of enum value i, from 0 to 18, so the destructor can write back by the
    // same index.
    std::vector<std::wstring> saved;
    StandardNames() {
        for (int i = 0; i <= 18; ++i) saved.push_back(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(i)));
    }
    ~StandardNames() {
        for (int i = 0; i <= 18; ++i) ZrLayer::SetLayerStandard(static_cast<EnumStandardLayer>(i), saved[i]);
    }
};

// Release runs once per object, so a copy of this struct would release the same workspace twice.
struct Owned {
    ZrWorkspace* ws = ZrWorkspace::Create();
    ~Owned() { ws->Release(); }
    ZrWorkspace* operator->() const { return ws; }
};

}  // namespace

TEST(Workspace, NewWorkspaceState) {
    Owned ws;
    EXPECT_STREQ(ws->GetCurJob()->GetJobName(), L"default");
    EXPECT_TRUE(ws->GetCurJob()->GetSteps().empty());
    EXPECT_EQ(ws->GetOperationType(), OPERATION_SINGLE_SELECT);
    EXPECT_EQ(ws->GetSnapType(), SNAP_OFF);
    EXPECT_TRUE(ws->snap.snapLine && ws->snap.snapArc && ws->snap.snapPad && ws->snap.snapSurface);
    EXPECT_EQ(ws->GetSnapSize(), 8);
    EXPECT_EQ(ws->GetCurUnitMode(), ZR_UNIT_INCH);
    EXPECT_EQ(ws->GetActiveContext(), nullptr);
    EXPECT_EQ(ws->GetDirFont(), nullptr);
    EXPECT_FALSE(ws->GetCanAppendJob());
    EXPECT_FALSE(ws->isActive());
    EXPECT_TRUE(ws->isActiveWindow());
    EXPECT_EQ(ws->GetPcbColors().at(5), (std::vector<std::uint32_t>{0x020841, 0xF5F5F5, 0xFFFFFF}));
    EXPECT_EQ(ws->GetSurfColors().at(2), 0xC1B4DDu);
    const std::string folder = workspace_env::DataFolder();
    // Widens byte by byte, which gives the right path only while the temporary folder's name is
    // ASCII.
    EXPECT_EQ(ws->GetUserFolder(), std::wstring(folder.begin(), folder.end()));
    EXPECT_NE(ZrWorkspace::GetGlobalWorkspace(), nullptr);
    EXPECT_NE(ZrWorkspace::GetGlobalWorkspace(), ws.ws);
}

TEST(Workspace, MissingSettingsFileIsWrittenAndReadBackUnchanged) {
    StandardNames keep;
    // Earlier tests may have left a file here; without the removal the first workspace would read
    // it instead of writing the defaults.
    std::filesystem::remove(IniPath());
    { Owned first; }
    EXPECT_EQ(workspace_env::ReadFile(IniPath()), kDefaultIni);
    { Owned second; }
    EXPECT_EQ(workspace_env::ReadFile(IniPath()), kDefaultIni);
    EXPECT_EQ(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(0)), L"Top Layer");
    EXPECT_EQ(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(12)), L"Outline");
}

TEST(Workspace, SettingsFileValuesReplaceStandardNames) {
    struct Case {
        std::string text;
        std::wstring top;
        std::wstring outline;
    };
    const Case cases[] = {
        {"[LayerConfig]\ngtl=Top\n", L"Top", L"Outline"},
        {"[LayerConfig]\ngtl=\ngko=Rand\n", L"Top Layer", L"Rand"},                        // empty keeps
        {"[LayerConfig]\ngko=\xE5\xA4\x96\xE5\xBD\xA2\n", L"Top Layer", L"\u5916\u5F62"},  // UTF-8
        {"[Other]\ngtl=Top\n", L"Top Layer", L"Outline"},                                  // missing keys keep
    };
    for (const Case& c : cases) {
        // Must be made anew for each case: the first sets name 0 to "Top", and the second, whose
        // empty value keeps the current name, would then see "Top" instead of "Top Layer".
        StandardNames keep;
        workspace_env::WriteFile(IniPath(), c.text);
        Owned ws;
        EXPECT_EQ(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(0)), c.top) << c.text;
        EXPECT_EQ(ZrLayer::GetLayerStandard(static_cast<EnumStandardLayer>(12)), c.outline) << c.text;
        EXPECT_EQ(workspace_env::ReadFile(IniPath()), c.text);  // an existing file is never rewritten
    }
}

TEST(Workspace, DataFolderFallsBackToHomeWithoutXdgDataHome) {
    // Copied into a string because unsetenv may invalidate the pointer from getenv. The variable
    // must be set here, which the test environment's SetUp ensures.
    const std::string saved = std::getenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_HOME");
    {
        Owned ws;
        EXPECT_TRUE(std::filesystem::is_regular_file(workspace_env::Home() + "/.local/share/Pellora/DMFLayer.ini"));
    }
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(Workspace, InterruptFlagIsSharedByEveryWorkspaceAndThread) {
    Owned a, b;
    a->setInterrupt(true);
    EXPECT_TRUE(b->getInterrupt());
    EXPECT_TRUE(ZrWorkspace::GetGlobalWorkspace()->getInterrupt());
    bool seen = false;
    // The join comes before seen is read, so the two threads do not race on it.
    std::thread([&] { seen = ZrWorkspace::getInterrupt(); }).join();
    EXPECT_TRUE(seen);
    // Clears the flag through another workspace than the one that set it, and leaves it down for
    // later tests.
    ZrWorkspace::GetGlobalWorkspace()->setInterrupt(false);
    EXPECT_FALSE(a->getInterrupt());
}

TEST(Workspace, SetDirFontMakesTheReaderOnceAndKeepsTheName) {
    Owned ws;
    ws->SetDirFont({}, "simplex");
    ZrFontParse* reader = ws->GetDirFont();
    // Stops the test on null, since two null pointers would pass the comparison below.
    ASSERT_NE(reader, nullptr);
    ws->SetDirFont({}, "other");
    EXPECT_EQ(ws->GetDirFont(), reader);
    EXPECT_EQ(ws->GetFontName(), "other");
}
