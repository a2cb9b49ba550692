// What an input to open holds, decided before anything open is closed for
// it, and the layer files of a job folder whose files lie in subfolders.
#include "auditcore/intake/OpenInputCheck.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "auditcore/intake/tests/temp_folder_fixture.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace open_input {

using namespace intake;

namespace {

const char kGerber[] = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX0Y0D02*\nX1000Y1000D01*\nM02*\n";
const char kDrill[] = "M48\nINCH\nT1C0.0300\n%\nT1\nX0.5Y0.5\nM30\n";

class OpenInputTest : public TempFolderTest {
protected:
    std::string File(const std::string& name, const std::string& data) {
        std::filesystem::create_directories(std::filesystem::path(m_dir + "/" + name).parent_path());
        return Write(name, data);
    }
    std::string Folder(const std::string& name) {
        std::filesystem::create_directories(m_dir + "/" + name);
        return m_dir + "/" + name;
    }
};

TEST_F(OpenInputTest, EachInputGetsTheVerdictThatFitsIt) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (int i = 0; i < 2000; ++i) png += static_cast<char>(i * 37);
    File("odb/matrix/matrix", "STEP {\n NAME=pcb\n}\n");
    File("notes/readme.txt", "board notes\n");
    File("notes/deeper/list.csv", "a,b\n");
    File("nested/Gerber/top.gbr", kGerber);
    File("drills/holes.drl", kDrill);
    const struct {
        const char* name;
        std::vector<std::string> paths;
        OpenInput verdict;
    } cases[] = {
        {"Gerber file", {File("top.gbr", kGerber)}, OpenInput::Board},
        {"Excellon file", {File("holes.drl", kDrill)}, OpenInput::Board},
        {"folder of Gerber files", {m_dir + "/nested/Gerber"}, OpenInput::Board},
        {"folder of drill files", {m_dir + "/drills"}, OpenInput::Board},
        {"job folder with subfolders", {m_dir + "/nested"}, OpenInput::Board},
        {"unpacked ODB++ job", {m_dir + "/odb"}, OpenInput::Board},
        {"ODB++ archive", {File("job.TGZ", "not looked into")}, OpenInput::Board},
        {"native design file", {File("design.pcb", "anything")}, OpenInput::DesignFile},
        {"missing", {m_dir + "/gone.gbr"}, OpenInput::Missing},
        {"nothing", {}, OpenInput::Missing},
        {"0-byte file", {File("empty.gbr", "")}, OpenInput::EmptyFile},
        {"folder without board data", {m_dir + "/notes"}, OpenInput::FolderWithoutBoard},
        {"empty folder", {Folder("void")}, OpenInput::FolderWithoutBoard},
        {"picture named .gbr", {File("picture.gbr", png)}, OpenInput::NotBoardFile},
        {"text file", {File("notes.txt", "just words\n")}, OpenInput::NotBoardFile},
        // In a list one layer file is enough; a design file is one only alone.
        {"set with a stray file", {File("a.txt", "words\n"), m_dir + "/top.gbr"}, OpenInput::Board},
        {"two design files", {m_dir + "/design.pcb", File("other.pcb", "x")}, OpenInput::NotBoardFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckOpenInput(c.paths), c.verdict);
    }
}

TEST_F(OpenInputTest, AJobFolderGivesTheLayerFilesOfItsSubfoldersInOrder) {
    const std::string top = File("job/Gerber/top.gbr", kGerber);
    const std::string bottom = File("job/Gerber/bottom.gbr", kGerber);
    const std::string holes = File("job/NC Drill/holes.drl", kDrill);
    File("job/Gerber/readme.txt", "notes\n");
    File("job/.hidden/secret.gbr", kGerber);
    const std::string deep = File("job/a/b/c/deep.gbr", kGerber);
    File("job/a/b/c/d/e/too-deep.gbr", kGerber);
    EXPECT_EQ(NestedLayerFiles(m_dir + "/job"), (std::vector<std::string>{bottom, top, holes, deep}));
    // A folder that holds layer files itself is read as it is.
    EXPECT_TRUE(NestedLayerFiles(m_dir + "/job/Gerber").empty());
    std::filesystem::create_symlink(m_dir + "/job/Gerber", m_dir + "/link");
    File("linked/readme.txt", "x\n");
    std::filesystem::create_symlink(m_dir + "/job", m_dir + "/linked/through");
    // Links are not followed.
    EXPECT_TRUE(NestedLayerFiles(m_dir + "/linked").empty());
    EXPECT_TRUE(NestedLayerFiles(m_dir + "/missing").empty());
}

}  // namespace

}  // namespace open_input
