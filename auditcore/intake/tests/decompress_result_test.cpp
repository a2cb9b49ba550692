/*
 * Tests how AnalyzeResult turns recorded files into Gerber sets, an appendix and a JSON result,
 * without unpacking any archive. Each test writes small files and their records with Add, runs
 * AnalyzeResult once per Reset, and then compares decResult with the folders on disk. The kind
 * given to Add decides how a file is treated, since its content is only its own relative path.
 */
#include "auditcore/intake/DecompressRecognition.h"
#include "platform/testsupport/TestTempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class RecognitionResult : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_folder.Path();
        Reset("first");
    }
    // A fresh recognition working in its own folders below the test folder.
    void Reset(const std::string& sub) {
        // Every case gets its own folder, so files copied by an earlier case cannot show up in the
        // listings of a later one.
        m_dir = m_root + "/" + sub;
        fs::create_directories(m_dir + "/unpacked");
        fs::create_directories(m_dir + "/gerber");
        // Assigning a new object drops the records and the result of the previous case; the
        // folders must therefore be set again after it.
        rec = DecompressRecognition();
        rec.strDecompressDir = m_dir + "/unpacked";
        // The appendix folder is only named, not made. The appendix test lists it afterwards, so
        // AnalyzeResult has to create it.
        rec.strDescriptionDir = m_dir + "/appendix";
        rec.strGerberDir = m_dir + "/gerber";
        rec.strGerberName = "set";
    }
    // Writes a file below the unpacked folder and records it with a kind.
    void Add(const std::string& rel, int kind) {
        const fs::path p = fs::path(m_dir) / "unpacked" / rel;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before AnalyzeResult copies it.
        std::ofstream(p) << rel;
        CamFileAttribute a;
        a.depth = 2;
        a.kind = kind;
        a.folder = p.parent_path().string();
        a.name = p.filename().string();
        a.version = kind == kCamExcellon ? "Excellon" : "Rs274x";
        rec.vecCamFiles.push_back(a);
    }
    std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    platform::testing::TestTempDir m_folder{"pellora_decres"};
    std::string m_root, m_dir;
    DecompressRecognition rec;
};

}  // namespace

TEST_F(RecognitionResult, PairsSeparateGerberAndDrillFolders) {
    Add("a/gerber/top.gtl", kCamGerber);
    Add("a/gerber/bot.gbl", kCamGerber);
    Add("a/drill/pth.drl", kCamExcellon);
    ASSERT_EQ(rec.AnalyzeResult(), 0);
    ASSERT_EQ(rec.decResult.fileSets.size(), 1u);
    const FileAttri& f = rec.decResult.fileSets[0];
    // The set is named after the Gerber folder, not the drill folder, while its path is
    // strGerberName with a number counted from 1.
    EXPECT_EQ(f.fileName, "gerber");
    EXPECT_EQ(f.filePath, m_dir + "/gerber/set_1");
    EXPECT_EQ(f.nFileFormat, 1);
    EXPECT_EQ(f.convertTool, "gbr");
    EXPECT_EQ(f.convertToolVer, "GERBER");
    // Files of both source folders end up side by side in the one assembled folder.
    EXPECT_EQ(Names(f.filePath), (std::vector<std::string>{"bot.gbl", "pth.drl", "top.gtl"}));
    EXPECT_EQ(rec.decResult.autoAuditResult, 1);
}

TEST_F(RecognitionResult, FolderPairing) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> files;
        int code;
        std::vector<std::string> setNames;  // fileName of each set, in order
    };
    // A drill-only folder needs a Gerber folder it can belong to: with two candidates, or none,
    // the code is -9 and no set is made. In the combined case b has its own drill file, which
    // leaves a as the only Gerber-only folder beside c, so the run succeeds and c gets no set of
    // its own.
    const Case cases[] = {
        {"two Gerber-only and one drill-only",
         {{"a/top.gtl", kCamGerber}, {"b/top.gtl", kCamGerber}, {"c/d.drl", kCamExcellon}}, -9, {}},
        {"two Gerber-only", {{"a/top.gtl", kCamGerber}, {"b/top.gtl", kCamGerber}}, 0, {"a", "b"}},
        {"combined folder first",
         {{"a/top.gtl", kCamGerber}, {"b/top.gtl", kCamGerber}, {"b/d.drl", kCamExcellon}, {"c/d.drl", kCamExcellon}},
         0,
         {"b", "a"}},
        {"drill only", {{"c/d.drl", kCamExcellon}}, -9, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset("case" + std::to_string(n++));
        for (const auto& [rel, kind] : c.files) Add(rel, kind);
        EXPECT_EQ(rec.AnalyzeResult(), c.code);
        std::vector<std::string> names;
        for (const FileAttri& f : rec.decResult.fileSets) names.push_back(f.fileName);
        EXPECT_EQ(names, c.setNames);
        // Numbers follow the order of the sets, not of the records: in the combined case b is
        // set_1 and a is set_2, although a was recorded first.
        for (std::size_t i = 0; i < rec.decResult.fileSets.size(); ++i)
            EXPECT_EQ(rec.decResult.fileSets[i].filePath, m_dir + "/gerber/set_" + std::to_string(i + 1));
    }
}

TEST_F(RecognitionResult, AppendixCopiesAndAutoAudit) {
    Add("x/readme.pdf", kCamDescription);
    Add("y/readme.pdf", kCamDescription);
    Add("y/notes", kCamUnknown);
    ASSERT_EQ(rec.AnalyzeResult(), 0);
    EXPECT_EQ(rec.decResult.oriAppendixPath, m_dir + "/appendix");
    // Names keep the order of the records. The second readme.pdf is renamed instead of replacing
    // the first, and a file of unknown kind joins the appendix too.
    EXPECT_EQ(rec.decResult.oriAppendixNames, (std::vector<std::string>{"readme.pdf", "readme_copy.pdf", "notes"}));
    EXPECT_EQ(Names(m_dir + "/appendix"), (std::vector<std::string>{"notes", "readme.pdf", "readme_copy.pdf"}));
    EXPECT_EQ(rec.decResult.autoAuditResult, 0);

    Reset("extrep only");
    Add("z/board.EXTREP", kCamDescription);
    Add("z/head.gbr", kCamGerberHeader);
    ASSERT_EQ(rec.AnalyzeResult(), 0);
    // Neither an EXTREP file nor a Gerber header stops the automatic audit, unlike the documents
    // above, though both still go into the appendix.
    EXPECT_EQ(rec.decResult.autoAuditResult, 1);
    EXPECT_EQ(rec.decResult.oriAppendixNames.size(), 2u);
}

TEST_F(RecognitionResult, JsonHasEveryKeyAndEmptyListsAsText) {
    DecResult empty;
    const Json::Value v = empty.TransToJsonData();
    for (const char* key : {"iFileSize", "nDecResult", "oriAppendixPath", "oriAppendixNames", "fileSets",
                            "GcFilePath", "autoAuditResult"})
        EXPECT_TRUE(v.isMember(key)) << key;
    // The count catches a key that is added without being listed above.
    EXPECT_EQ(v.size(), 7u);
    // An empty list is written as the empty string, not as an empty array, so a reader has to
    // check the type before indexing.
    EXPECT_TRUE(v["fileSets"].isString());
    EXPECT_EQ(v["fileSets"].asString(), "");
    EXPECT_EQ(v["oriAppendixNames"].asString(), "");
    EXPECT_EQ(v["nDecResult"].asInt(), -1);
    // The spaces around the colon are part of the expected text, so a change of the JSON writer's
    // layout fails here too.
    EXPECT_NE(empty.TransToJsonString().find("\"fileSets\" : \"\""), std::string::npos);

    Add("a/top.gtl", kCamGerber);
    Add("a/r.pdf", kCamDescription);
    ASSERT_EQ(rec.AnalyzeResult(), 0);
    const Json::Value full = rec.decResult.TransToJsonData();
    ASSERT_TRUE(full["fileSets"].isArray());
    EXPECT_EQ(full["fileSets"][0]["convertTool"].asString(), "gbr");
    EXPECT_FALSE(full["fileSets"][0]["nBeGerber"].asBool());
    EXPECT_EQ(full["oriAppendixNames"][0].asString(), "r.pdf");
}
