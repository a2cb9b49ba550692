/*
 * Checks how ZrDesignFileDetector names the design tool of a file from its extension, its contents
 * or both. The first test writes a table of small files into a temporary folder and compares
 * Detect() and tool() with the expected pair; the second covers folders, missing paths, dots in
 * folder names and unreadable files. tool() is read after Detect() on the same object, and it is
 * empty where detection fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QTemporaryDir>

#include "deskshell/net/ZrDesignFileDetector.h"
#include "deskshell/net/tests/files_test_support.h"

namespace fs = std::filesystem;

namespace {

// One row of the table. A row with detected false expects an empty tool; "UnknownPCB" goes with
// true, since the pcb extension is enough for a design.
struct DetectCase {
    const char* name;   // file name below the test folder
    std::string bytes;  // its contents
    bool detected;
    const char* tool;
};

std::string Blanks(size_t count) {
    return std::string(count, ' ');
}

// Counts near the end of the file: with 12 bytes after it (CR, LF and ten blanks) the file is
// PADS, with 100 bytes after it nothing is detected.
const std::string kPadsGuid = "{2FE18320-6448-11d1-A412-000000000000}";

}  // namespace

TEST(DesignFileDetector, ExtensionsAndSignaturesDecideTheTool) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = fs::u8path(dir.path().toStdString());
    const DetectCase cases[] = {
        // The extension alone decides, whatever the contents.
        {"x.PcbDoc", "", true, "AD"},
        {"y.PCBDOC", "M02\n", true, "AD"},
        {"old.ddb", "", true, "Protel"},
        {"old.BKP", "", true, "Protel"},
        {"data.cam", "", true, "CAM"},
        {"data.job", "", true, "Job"},
        {"data.asc", "", true, "asc"},
        {"data.cad", "", true, "cad"},
        {"board.max", "", true, "Orcad"},
        {"board.min", "", true, "Orcad"},
        {"board.gbr", "PCB 4.0 Binary File and more", false, ""},
        // brd: "eagle.dtd" within the first 512 bytes.
        {"e.brd", "<?xml?><!DOCTYPE eagle SYSTEM \"eagle.dtd\">\n<eagle/>", true, "Eagle"},
        {"short.brd", "eagle.dtd!", true, "Eagle"},
        {"late.brd", std::string(600, 'x') + "eagle.dtd and more", true, "Allegro"},
        {"a.brd", "binary allegro data", true, "Allegro"},
        // pcb: the contents, "UnknownPCB" when nothing is found.
        {"p4.pcb", "PCB 4.0 Binary File" + std::string(40, '\x01'), true, "Protel"},
        {"plain.pcb", "nothing to see here", true, "UnknownPCB"},
        {"cam.pcb", "PCB 4.0 Binary File data\nM30\n", true, "UnknownPCB"},
        {"p5.PCB", "PCB 5.0 Binary File" + std::string(40, '\x02'), true, "AD"},
        // No extension: the contents alone.
        {"noext_protel_m02", "|KIND=Protel_Advanced_PCB|VERSION=5.0|RECORD=Board|\nM02\n", false, ""},
        {"noext_protel", "|KIND=Protel_Advanced_PCB|VERSION=5.0|RECORD=Board|\n", true, "Protel"},
        {"noext_exact19", "PCB 5.0 Binary File", false, ""},
        {"noext_exact20", "PCB 5.0 Binary FileX", true, "AD"},
        {"noext_far_protel", Blanks(300) + "PCB 4.0 Binary File and more", false, ""},
        {"noext_far_ad", Blanks(300) + "PCB 5.0 Binary File and more", true, "AD"},
        {"noext_beyond_4096", std::string(4100, '.') + "PCB 6.0 Binary File and more", false, ""},
        {"noext_pads", std::string(100, 'p') + kPadsGuid + "\r\n" + Blanks(10), true, "PADS"},
        {"noext_pads_early", kPadsGuid + std::string(100, 'p'), false, ""},
        {"noext_pcad", "ACCEL_ASCII \"P-CAD 2004 PCB\" board", true, "PCAD"},
        {"noext_m2_blanks", "whatever PCB 4.0 Binary File x M2\r\n\x1a \t\n", false, ""},
        {"noext_m30_short", "M30", false, ""},
        {"noext_empty", "", false, ""},
        // After a partial match of n characters the scan resumes n + 1
        // further on, so a signature starting inside that match is passed.
        {"noext_partial", "PPCB 4.0 Binary File and more", false, ""},
        {"noext_partial_later", "PPCB 4.0 Binary File, PCB 4.0 Binary File again", true, "Protel"},
    };
    // "PCB 5.0 Binary File" is 19 characters and fails alone, while one more byte makes it AD. In
    // "PPCB 4.0" the first P matches and the second does not, so n is 1 and the scan goes on at
    // index 2, past the real start at index 1. An M02, M2 or M30 at the end cancels a signature
    // found in the contents.
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(root / c.name, c.bytes);
        ZrDesignFileDetector detector((root / c.name).u8string());
        EXPECT_EQ(detector.Detect(), c.detected);
        EXPECT_EQ(detector.tool(), c.tool);
    }
}

TEST(DesignFileDetector, FoldersAndMissingFilesAreNotDesigns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path root = fs::u8path(dir.path().toStdString());
    fs::create_directories(root / "x.pcb");
    WriteBytes(root / "a.b" / "noext", "PCB 5.0 Binary File and more");
    // x.pcb is a folder here. As a file that name would give at least "UnknownPCB", so the
    // extension is not enough without a file behind it.
    for (const fs::path& path : {root / "x.pcb", root / "missing.pcb"}) {
        SCOPED_TRACE(path.string());
        ZrDesignFileDetector detector(path.u8string());
        EXPECT_FALSE(detector.Detect());
        EXPECT_EQ(detector.tool(), "");
    }
    // A dot in a folder name is no extension of the file: its contents
    // decide.
    ZrDesignFileDetector inDottedFolder((root / "a.b" / "noext").u8string());
    EXPECT_TRUE(inDottedFolder.Detect());
    EXPECT_EQ(inDottedFolder.tool(), "AD");
    // An unreadable pcb file: the content check cannot run, but the
    // extension still makes it "UnknownPCB".
    WriteBytes(root / "locked.pcb", "PCB 4.0 Binary File and more");
    fs::permissions(root / "locked.pcb", fs::perms::none);
    // Root can open the file in spite of its permissions, so the check runs only where opening
    // really fails.
    if (!std::ifstream(root / "locked.pcb")) {
        ZrDesignFileDetector detector((root / "locked.pcb").u8string());
        EXPECT_TRUE(detector.Detect());
        EXPECT_EQ(detector.tool(), "UnknownPCB");
    }
    fs::permissions(root / "locked.pcb", fs::perms::owner_all);
}
