#include "auditcore/intake/DesignFileCheck.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "auditcore/intake/tests/temp_folder_fixture.h"

namespace {

using DesignFile = TempFolderTest;

const std::string kPadsGuid = "{2FE18320-6448-11d1-A412-000000000000}";

// A PADS-like file: 22 bytes of head, the 8 id bytes, filler, the GUID in the tail.
std::string Pads(const std::string& id) {
    return std::string(22, '.') + id + std::string(100, ' ') + kPadsGuid + "\n\n";
}

// Design-file fixtures made here hold only signature texts, never real
// vendor files.
TEST_F(DesignFile, ToolVersionAndConvertibleFlag) {
    struct Case {
        const char* name;
        std::string data;
        bool recognised;
        const char* tool;
        const char* version;
        bool beGerber;
    };
    const std::string filler(5000, 'x');
    const Case cases[] = {
        {"board.PcbDoc", "PCB 6.0 Binary File" + filler, true, "AD", "after AD10", true},
        {"both.pcbdoc", "PCB 5.0 Binary File PCB 6.0 Binary File", true, "AD", "AD6-AD9", true},
        // The signature window is 4 KiB: a later one leaves the generic version.
        {"late.pcbdoc", filler + "PCB 6.0 Binary File", true, "AD", "AD Series", true},
        {"gerber.pcbdoc", "PCB 6.0 Binary File\nX0Y0D02*\nM02*\n", false, "", "", false},
        {"plain.pcb", "no signature here", true, "UnknownPCB", "", false},
        {"protel.PCB", "PCB 4.0 Binary File", true, "Protel", "PROTEL99SE", true},
        {"x.ddb", "", true, "Protel", "Protel Series", true},
        {"x.brd", "", true, "Allegro", "Allegro", false},
        {"x.MAX", "", true, "Orcad", "Orcad", false},
        {"x.cam", "", true, "CAM", "CAM", false},
        // Without suffix the head and tail decide.
        {"m30end", "PCB 3.0 Binary File\nT1\nX1Y1\nM30\r\n", false, "", "", false},
        {"protel98", "PCB 3.0 Binary File" + filler, true, "Protel", "PROTEL98", true},
        // A partial match right before the text, and the text ending the 256-byte window.
        {"partial", "PPCB 3.0 Binary File" + filler, true, "Protel", "PROTEL98", true},
        {"windowend", std::string(256 - 19, ' ') + "PCB 3.0 Binary File" + filler, true, "Protel", "PROTEL98", true},
        {"pastwindow", std::string(256 - 18, ' ') + "PCB 3.0 Binary File" + filler, false, "", "", false},
        {"advanced", "|KIND=Protel_Advanced_PCB|VERSION=4.0|" + filler, true, "Protel", "PROTEL98EX", true},
        {"pcad.txt", "ACCEL_ASCII \"P-CAD 2004 PCB\"" + filler, true, "PCAD", "P-CAD 2004", false},
        {"pads-j", Pads("...J..I."), true, "PADS", "PowerPcb V5.0", true},  // H, I, J, K in this order
        {"pads-k", Pads("......K."), true, "PADS", "PADS9", true},
        {"pads-none", Pads("abcdefgh"), true, "PADS", "PADS Unknown", true},
        {"notes.txt", "hello" + filler, false, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignFileCheck check(Write(c.name, c.data));
        EXPECT_EQ(check.Recognize(), c.recognised);
        if (!c.recognised) continue;
        EXPECT_EQ(check.strConvertTool, c.tool);
        EXPECT_EQ(check.strConvertToolVer, c.version);
        EXPECT_EQ(check.bBeGerber, c.beGerber);
    }
}

TEST_F(DesignFile, MissingFilesAndFoldersAreNoDesignFiles) {
    EXPECT_FALSE(DesignFileCheck(m_dir + "/missing.pcb").Recognize());
    std::filesystem::create_directory(m_dir + "/folder.brd");
    EXPECT_FALSE(DesignFileCheck(m_dir + "/folder.brd").Recognize());
}

}  // namespace
