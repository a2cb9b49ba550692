// Unpacking and walking customer archives: codes, walk order and depths,
// nested archives, the order-flow layout, and hostile archives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "auditcore/intake/DecompressRecognition.h"
#include "platform/testsupport/TestArchives.h"
#include "platform/testsupport/TestTempDir.h"

namespace fs = std::filesystem;
using platform::testsupport::ArchiveItem;
using platform::testsupport::ArchiveKind;
using platform::testsupport::WriteArchive;

// Forwards to two single steps of the walk so that tests can check their return values without an
// archive. The depth is fixed at 2, the depth of a file at the top level of the input.
struct DecompressRecognitionTestAccess {
    static int TreatGeneralFile(DecompressRecognition& r, const std::string& path) {
        return r.TreatGeneralFile(path, 2);
    }
    static bool FindOkDir(const std::string& folder, std::string& dir) {
        return DecompressRecognition::FindOkDir(folder, dir);
    }
};

namespace {

// A small RS-274X layer in millimetres with three decimals: two flashes of a 1 mm circle at (1, 1)
// and (5, 1), then one line drawn from (1, 1) to (5, 5).
const char kGerber[] =
    "G04 hand-written copper*\n%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,1.000*%\nD10*\nX1000Y1000D03*\nX5000Y1000D03*\n"
    "X1000Y1000D02*\nX5000Y5000D01*\nM02*\n";
// An Excellon program with a metric header, one 0.8 mm tool and two holes.
const char kDrill[] = "M48\nMETRIC\nT1C0.800\n%\nT1\nX1000Y1000\nX5000Y1000\nM30\n";

std::string ReadAll(const fs::path& p) {
    // Binary mode keeps archive bytes unchanged, which matters because the result is often packed
    // into another archive.
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    // With the error code a folder that does not exist lists as empty instead of throwing, so an
    // empty result does not prove that the folder is there.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Gives each test a root with work/ for everything the recognition may write and outside/ for what
// it must not touch. Input archives lie directly in the root. Tests either run the shared rec
// through Run or take a separate object from Fresh, which uses the same folders.
class DecompressWalk : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_folder.Path();
        // Everything the recognition may write lives below work/; the rest
        // of the root is "outside".
        fs::create_directories(m_root + "/work/unpacked");
        fs::create_directories(m_root + "/work/gerber");
        fs::create_directories(m_root + "/outside");
        rec.strDecompressDir = m_root + "/work/unpacked";
        rec.strDescriptionDir = m_root + "/work/appendix";
        rec.strGerberDir = m_root + "/work/gerber";
        rec.strGerberName = "set";
    }
    std::string Archive(const std::string& name, ArchiveKind kind, const std::vector<ArchiveItem>& items) {
        const std::string path = m_root + "/" + name;
        // A failure is recorded but does not stop the test, since a function that returns a value
        // cannot use ASSERT.
        EXPECT_TRUE(WriteArchive(path, kind, items)) << name;
        return path;
    }
    int Run(const std::string& input) {
        rec.strInputPath = input;
        return rec.DoDecompressOperation();
    }
    // Every path below the root that is not below work/ and not an input.
    std::vector<std::string> Outside() const {
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(m_root); it != fs::recursive_directory_iterator(); ++it) {
            const std::string p = it->path().string();
            if (p.rfind(m_root + "/work", 0) == 0) continue;
            // Files directly in the root are taken for inputs; a new folder there, or anything
            // inside outside/, is reported.
            if (it->is_regular_file() && it->path().parent_path() == fs::path(m_root)) continue;  // the inputs
            if (p == m_root + "/outside") continue;
            out.push_back(p);
        }
        return out;
    }
    // Returns the first record with that name, or null. The pointer leads into rec.vecCamFiles, so
    // it must not be used after another run or after rec is assigned.
    const CamFileAttribute* Find(const std::string& name) const {
        for (const CamFileAttribute& a : rec.vecCamFiles)
            if (a.name == name) return &a;
        return nullptr;
    }
    // A recognition that has not run yet, working in the same folders.
    DecompressRecognition Fresh() const {
        // Only folders, set name and limits are carried over. Records and result start as
        // constructed, so one case cannot pass on what an earlier one found, and the caller still
        // has to set strInputPath.
        DecompressRecognition r;
        r.strDecompressDir = rec.strDecompressDir;
        r.strDescriptionDir = rec.strDescriptionDir;
        r.strGerberDir = rec.strGerberDir;
        r.strGerberName = rec.strGerberName;
        r.archiveLimits = rec.archiveLimits;
        return r;
    }
    platform::testing::TestTempDir m_folder{"pellora_decwalk"};
    std::string m_root;
    DecompressRecognition rec;
};

// A missing input has to be noticed before the work folders are emptied, so keep.txt must survive.
TEST_F(DecompressWalk, UnreadableInputGivesMinus18AndTouchesNothing) {
    std::ofstream(rec.strDecompressDir + "/keep.txt") << "x";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(m_root + "/missing.zip"), -18);
    // The run may give up only after at least one second, so an immediate failure would break this
    // expectation.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(Names(rec.strDecompressDir), std::vector<std::string>{"keep.txt"});
}

TEST_F(DecompressWalk, InputsThatAreNoBundle) {
    std::ofstream(rec.strDecompressDir + "/keep.txt") << "x";
    const std::string tgz = Archive("job.tgz", ArchiveKind::TarGz, {{"job/matrix/matrix", "x", ""}});
    const std::string text = m_root + "/board.gtl";
    std::ofstream(text) << kGerber;
    // An ODB++ job archive, a loose Gerber file and a folder are all readable but not bundles.
    // Each returns -1 without adding a record.
    for (const std::string& input : {tgz, text, m_root + "/work/gerber"}) {
        DecompressRecognition fresh = Fresh();
        fresh.strInputPath = input;
        EXPECT_EQ(fresh.DoDecompressOperation(), -1) << input;
        EXPECT_EQ(fresh.decResult.nDecResult, -1) << input;  // left as constructed
        EXPECT_TRUE(fresh.vecCamFiles.empty());
    }
    // The folders were emptied (the input was readable).
    EXPECT_TRUE(Names(rec.strDecompressDir).empty());
}

TEST_F(DecompressWalk, WalkKindsDepthsOdbAndJunkFolders) {
    const std::string inner = m_root + "/inner.zip";
    // The inner archive is written to disk first, because its bytes become the data of an entry in
    // the outer one.
    ASSERT_TRUE(WriteArchive(inner, ArchiveKind::Zip, {{"nc/board.drl", kDrill, ""}}));
    const std::string input =
        Archive("bundle.zip", ArchiveKind::Zip,
                {{"gerber/top.gtl", kGerber, ""},
                 {"__MacOSX/gerber/._top.gtl", kGerber, ""},  // a junk folder in any letter case
                 {"job/steps/pcb/layers/top/features", "x", ""},
                 {"job/matrix/matrix", "x", ""},
                 {"inner.zip", ReadAll(inner), ""},
                 {".DS_Store", "junk", ""},
                 {"readme.pdf", "%PDF-1.4", ""},
                 {"bom for assembly.xlsx", "x", ""},
                 {"README", "hello", ""},
                 {"cad/board.PcbDoc", "PCB 6.0 Binary File", ""}});
    ASSERT_EQ(Run(input), 0);
    // Depth counts from 2 for entries at the top of the input. So gerber/top.gtl is at 3, and
    // board.drl is at 4: the unpacked inner.zip adds one level and nc another.
    struct Expect {
        const char* name;
        int kind;
        int depth;
    };
    const Expect expected[] = {
        {".DS_Store", kCamJunk, 2},     {"bom for assembly.xlsx", kCamJunk, 2},  // junk before description
        {"top.gtl", kCamGerber, 3},     {"board.drl", kCamExcellon, 4},
        {"README", kCamUnknown, 2},     {"readme.pdf", kCamDescription, 2},
    };
    for (const Expect& e : expected) {
        // Looking up by name is enough here, as each expected name occurs once; the copy in the
        // junk folder is called ._top.gtl.
        const CamFileAttribute* a = Find(e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->kind, e.kind) << e.name;
        EXPECT_EQ(a->depth, e.depth) << e.name;
    }
    // Tool and version are expected for a file whose suffix is PcbDoc and whose content starts
    // with the PCB 6.0 text, so this record carries more than a kind.
    const CamFileAttribute* design = Find("board.PcbDoc");
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->kind, kCamDesign);
    EXPECT_EQ(design->tool, "AD");
    EXPECT_EQ(design->version, "after AD10");
    EXPECT_TRUE(design->beGerber);
    // The nested archive went into "inner" beside it.
    EXPECT_EQ(Find("board.drl")->folder, rec.strDecompressDir + "/inner/nc");
    // Only folders made for nested archives are listed; the unpack folder of the input itself is
    // not among them.
    EXPECT_EQ(rec.vecCompressDirs, std::vector<std::string>{rec.strDecompressDir + "/inner"});
    // One ODB++ record for the job folder; nothing inside it, nothing of __MACOSX.
    int odb = 0;
    for (const CamFileAttribute& a : rec.vecCamFiles) {
        if (a.kind == kCamOdb) {
            ++odb;
            EXPECT_EQ(a.folder, rec.strDecompressDir + "/job");
            // The record stands for the whole job folder, so it has no file name, and its depth is
            // that of the folder's place at the top level rather than of the files within.
            EXPECT_EQ(a.name, "");
            EXPECT_EQ(a.depth, 2);
        }
        // The search uses the spelling stored in the archive, since the folder would keep it on
        // disk.
        EXPECT_EQ(a.folder.find("__MacOSX"), std::string::npos);
        EXPECT_NE(a.name, "features");
    }
    EXPECT_EQ(odb, 1);
    EXPECT_EQ(rec.decResult.nDecResult, 0);
}

// A zip whose top level is a job's own folders (as ODB++ writers pack one)
// holds that one job: the unpack folder itself is its ODB++ set, and the
// job's files are not walked as loose files.
TEST_F(DecompressWalk, AnArchiveMadeOfOneJobsFoldersIsThatJob) {
    const std::string input = Archive("job.zip", ArchiveKind::Zip,
                                      {{"matrix/matrix", "x", ""},
                                       {"steps/pcb/layers/top/features", "x", ""},
                                       {"misc/info", "x", ""}});
    ASSERT_EQ(Run(input), 0);
    ASSERT_EQ(rec.vecCamFiles.size(), 1u);
    EXPECT_EQ(rec.vecCamFiles[0].kind, kCamOdb);
    // The matrix lies directly in the unpack folder, so the record names that folder rather than
    // one below it.
    EXPECT_EQ(rec.vecCamFiles[0].folder, rec.strDecompressDir);
    ASSERT_EQ(rec.decResult.fileSets.size(), 1u);
    // Format 2 marks the ODB++ set, where Gerber sets have 1. Its path is the unpack folder
    // itself: the job is used where it lies and not copied to a set_1 folder.
    EXPECT_EQ(rec.decResult.fileSets[0].nFileFormat, 2);
    EXPECT_EQ(rec.decResult.fileSets[0].filePath, rec.strDecompressDir);
    EXPECT_EQ(rec.decResult.nDecResult, 0);
}

TEST_F(DecompressWalk, CodesOfTheWalk) {
    std::string dir;
    // A folder that does not exist and an empty path both give false rather than an exception.
    EXPECT_FALSE(DecompressRecognitionTestAccess::FindOkDir(m_root + "/nothing-here", dir));
    EXPECT_FALSE(DecompressRecognitionTestAccess::FindOkDir("", dir));
    // A path without a slash has no folder part; it is refused with -19 and leaves no record
    // behind.
    EXPECT_EQ(DecompressRecognitionTestAccess::TreatGeneralFile(rec, "noslash.gtl"), -19);
    EXPECT_TRUE(rec.vecCamFiles.empty());

    // Nothing recognised: code 0, but -10 in the result and "" as the sets.
    ASSERT_EQ(Run(Archive("empty.zip", ArchiveKind::Zip, {{"notes.txt", "hello", ""}})), 0);
    // The returned code and nDecResult are separate: the walk itself succeeded, but there was
    // nothing to make a set from. A caller that checks only the return value would miss this.
    EXPECT_EQ(rec.decResult.nDecResult, -10);
    EXPECT_EQ(rec.decResult.TransToJsonData()["fileSets"].asString(), "");
}

// Real bundles in every archive kind give one assembled folder holding every
// copper and drill file, the documents in the appendix and the exact sets.
TEST_F(DecompressWalk, RealBundlesInEveryArchiveKind) {
    const fs::path board = fs::path(PELLORA_TESTDATA_DIR) / "tracespace/packages/fixtures/boards/arduino-uno";
    // Skipping keeps the suite usable where the board files are not installed.
    if (!fs::exists(board)) GTEST_SKIP() << "no test data";
    const std::vector<std::string> copper = {"arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.stc",
                                             "arduino-uno.sts", "arduino-uno.plc", "arduino-uno.gko"};
    // The drill file is kept out of the copper list and packed into its own archive, so the set is
    // complete only if the nested archive is unpacked and its folder joined with the Gerber
    // folder.
    std::vector<ArchiveItem> drills = {{"arduino-uno.drd", ReadAll(board / "arduino-uno.drd"), ""}};
    const std::string nested = m_root + "/drills.zip";
    ASSERT_TRUE(WriteArchive(nested, ArchiveKind::Zip, drills));
    std::vector<ArchiveItem> items;
    for (const std::string& f : copper) items.push_back({"arduino/" + f, ReadAll(board / f), ""});
    items.push_back({"arduino/drills.zip", ReadAll(nested), ""});
    items.push_back({"__MACOSX/arduino/._arduino-uno.cmp", "x", ""});
    items.push_back({"arduino/.DS_Store", "x", ""});
    items.push_back({"arduino/Thumbs.db", "x", ""});
    // Of the two documents only this one may reach the appendix; the bill of materials below
    // counts as junk.
    items.push_back({"arduino/fab notes.pdf", "%PDF-1.4", ""});
    items.push_back({"arduino/bom for assembly.xlsx", "x", ""});
    // Its bytes are already held in items, so the file itself is no longer needed.
    fs::remove(nested);

    struct Kind {
        const char* file;
        ArchiveKind kind;
        bool rar;
    };
    // The last row's kind is not used: its rar flag sends it to WriteStoredRar5 instead of
    // WriteArchive.
    const Kind kinds[] = {{"bundle.zip", ArchiveKind::Zip, false},
                          {"bundle.7z", ArchiveKind::SevenZip, false},
                          {"bundle.iso", ArchiveKind::Iso, false},
                          {"bundle.rar", ArchiveKind::Zip, true}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.file);
        const std::string input = m_root + "/" + k.file;
        if (k.rar) {
            // Stored RAR5 holds plain files only: the nested zip is one of them.
            ASSERT_TRUE(platform::testsupport::WriteStoredRar5(input, items));
        } else {
            ASSERT_TRUE(WriteArchive(input, k.kind, items));
        }
        // Starts each archive kind with no records or result from the one before; the right side
        // is built from the old rec before it is replaced.
        rec = Fresh();
        // The lambda lists folder, name and kind of each record, and it runs only when the
        // assertion fails.
        ASSERT_EQ(Run(input), 0) << [&] {
            std::string t;
            for (const CamFileAttribute& a : rec.vecCamFiles)
                t += a.folder + " | " + a.name + " " + std::to_string(a.kind) + "\n";
            return t;
        }();
        const std::string set = rec.strGerberDir + "/set_1";
        // The whole array is compared, so an additional set or an additional key in the set fails
        // as well.
        Json::Value expected(Json::arrayValue);
        Json::Value one(Json::objectValue);
        one["nFileFormat"] = 1;
        one["nBeGerber"] = false;
        one["convertTool"] = "gbr";
        one["convertToolVer"] = "GERBER";
        one["filePath"] = set;
        // The name comes from the Gerber folder, although the drill file was unpacked into a
        // folder of its own.
        one["fileName"] = "arduino";
        expected.append(one);
        const Json::Value got = rec.decResult.TransToJsonData();
        EXPECT_EQ(got["fileSets"], expected) << rec.decResult.TransToJsonString();
        EXPECT_EQ(got["nDecResult"].asInt(), 0);
        // The PDF in the appendix rules out the automatic audit, as in the appendix test of the
        // result tests.
        EXPECT_EQ(got["autoAuditResult"].asInt(), 0);
        Json::Value appendix(Json::arrayValue);
        appendix.append("fab notes.pdf");
        EXPECT_EQ(got["oriAppendixNames"], appendix);
        std::vector<std::string> all = copper;
        all.push_back("arduino-uno.drd");
        // The folder's files are copied as they are, junk included.
        const std::vector<std::string> inSet = Names(set);
        // Each wanted file is searched for instead of comparing whole listings, because the set
        // also holds the junk copied with it.
        for (const std::string& f : all)
            EXPECT_NE(std::find(inSet.begin(), inSet.end(), f), inSet.end()) << f;
        // Comparing the bytes shows that unpacking and copying left the content as it was.
        EXPECT_EQ(ReadAll(set + "/arduino-uno.cmp"), ReadAll(board / "arduino-uno.cmp"));
        EXPECT_GE(got["iFileSize"].asUInt(), 1u);
    }
}

// In the order-flow layout the OK folder is reported by its path in GcFilePath, while the set is
// built from the other folder. Both hold a top.gtl, yet only one set may result.
TEST_F(DecompressWalk, OrderFlowLayout) {
    const std::string inner = m_root + "/drills.zip";
    ASSERT_TRUE(WriteArchive(inner, ArchiveKind::Zip, {{"board.drl", kDrill, ""}}));
    const std::string input = Archive("order.zip", ArchiveKind::Zip,
                                      {{"A123/OK/top.gtl", kGerber, ""},
                                       {"A123/yg/top.gtl", kGerber, ""},
                                       {"A123/yg/drills.zip", ReadAll(inner), ""}});
    rec.strInputPath = input;
    ASSERT_EQ(rec.DoGcDecompressOperation(), 0);
    EXPECT_EQ(rec.decResult.GcFilePath, rec.strDecompressDir + "/A123/OK");
    EXPECT_EQ(rec.decResult.nDecResult, 0);
    ASSERT_EQ(rec.decResult.fileSets.size(), 1u);
    // The set holds the drill file from the nested archive and also drills.zip itself, since the
    // folder's files are copied as they are.
    EXPECT_EQ(Names(rec.decResult.fileSets[0].filePath),
              (std::vector<std::string>{"board.drl", "drills.zip", "top.gtl"}));
    // The nested archive's folder is gone again.
    EXPECT_FALSE(fs::exists(rec.strDecompressDir + "/A123/yg/drills"));

    // Only the unpack folder and the input are set here, which is enough because the run ends with
    // -14 before any set is made: the archive has no OK folder.
    DecompressRecognition noOk;
    noOk.strDecompressDir = rec.strDecompressDir;
    noOk.strInputPath = Archive("nook.zip", ArchiveKind::Zip, {{"A123/gerber/top.gtl", kGerber, ""}});
    EXPECT_EQ(noOk.DoGcDecompressOperation(), -14);
    EXPECT_EQ(noOk.decResult.nDecResult, -14);
    EXPECT_EQ(noOk.decResult.GcFilePath, "");
}

TEST_F(DecompressWalk, EscapingEntriesWriteNothingOutside) {
    const std::string outside = m_root + "/outside";
    struct Case {
        const char* what;
        std::vector<ArchiveItem> items;
    };
    // The cases cover parent steps, an absolute path, a file written through a link that points
    // out of the root, and parent steps inside a nested archive. In the first a harmless entry
    // comes before the escaping one, and the run must still fail as a whole.
    const Case cases[] = {
        {"dot-dot", {{"a/top.gtl", kGerber, ""}, {"../../../escape.gtl", kGerber, ""}}},
        {"absolute", {{(outside + "/abs.gtl").c_str(), kGerber, ""}}},
        {"link out", {{"out", "", outside}, {"out/through.gtl", kGerber, ""}}},
        {"nested dot-dot", {{"inner.zip", "", ""}}},  // filled below
    };
    std::string innerData;
    {
        // Built once here because an archive's bytes cannot be written as a literal in the table;
        // the file is removed after reading.
        const std::string inner = m_root + "/evil-inner.zip";
        ASSERT_TRUE(WriteArchive(inner, ArchiveKind::Zip, {{"../../../../nested.gtl", kGerber, ""}}));
        innerData = ReadAll(inner);
        fs::remove(inner);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is const, so the nested case gets its data in a copy.
        std::vector<ArchiveItem> items = c.items;
        if (items[0].name == "inner.zip") items[0].data = innerData;
        const std::string input = Archive(std::string("evil-") + c.what + ".zip", ArchiveKind::Zip, items);
        DecompressRecognition fresh = Fresh();
        fresh.strInputPath = input;
        const int code = fresh.DoDecompressOperation();
        // Any code but 0 will do, as the cases may be refused at different steps; what counts is
        // that nothing was written outside and no set came out.
        EXPECT_NE(code, 0);
        EXPECT_TRUE(Names(outside).empty());
        EXPECT_EQ(Outside(), std::vector<std::string>{});
        EXPECT_TRUE(fresh.decResult.fileSets.empty());
    }
}

// Nested archives unpack into a new folder beside them named from their file
// name made safe, never into a parent: "...zip" used to unpack into "..", one
// folder higher at each level. A name with dot-dot parts is refused by the
// unpacking itself. Nothing lands outside the unpack root, not even in the
// folders above the test's own.
TEST_F(DecompressWalk, NestedArchiveNamesStayInsideTheRoot) {
    // The name contains that of the test's root folder, so the checks in the folder above look for
    // this test's own file and not for one left by something else.
    const std::string escapee = fs::path(m_root).filename().string() + "-pwned.gtl";
    const std::string above = fs::path(m_root).parent_path().string();
    // The payload wrapped into `levels` archives, each named `name` inside the next.
    auto wrap = [&](const std::string& name, int levels) {
        std::vector<ArchiveItem> items = {{escapee, kGerber, ""}};
        // Each round packs the current items and makes that archive the only item of the next.
        // With levels = 2 the payload sits in an archive inside an archive, and the caller's
        // Archive adds the input around both.
        for (int i = 0; i < levels; ++i) {
            const std::string path = m_root + "/wrap-tmp.zip";
            EXPECT_TRUE(WriteArchive(path, ArchiveKind::Zip, items));
            items = {{name, ReadAll(path), ""}};
            fs::remove(path);
        }
        return items;
    };
    struct Case {
        const char* name;
        int levels;
        int code;
        const char* folder;  // of the payload, below the unpack root
    };
    // Taking .zip off the name leaves the folder name, in which leading dots and blanks become
    // underscores: "...zip" leaves ".." and gives "__", "..zip" leaves "." and gives "_", and "
    // .zip" also gives "_". Three levels of the first therefore end in /__/__/__. Names with
    // parent parts are refused, with backslashes as well as slashes.
    const Case cases[] = {
        {"...zip", 3, 0, "/__/__/__"},
        {"..zip", 2, 0, "/_/_"},
        {" .zip", 1, 0, "/_"},
        {"a/../../b.zip", 1, platform::kArchiveUnsafeEntry, nullptr},
        {"a\\..\\..\\b.zip", 1, platform::kArchiveUnsafeEntry, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecompressRecognition fresh = Fresh();
        fresh.strInputPath = Archive("nested.zip", ArchiveKind::Zip, wrap(c.name, c.levels));
        EXPECT_EQ(fresh.DoDecompressOperation(), c.code);
        EXPECT_EQ(Outside(), std::vector<std::string>{});
        // symlink_status also notices a dangling link, which a check that follows links would
        // report as absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(above + "/" + escapee))) << above;
        EXPECT_FALSE(fs::exists(fs::symlink_status(above + "/__"))) << above;
        std::error_code ec;
        // The expectations above do not stop the test, so a stray payload is removed here and
        // cannot disturb the next case.
        fs::remove(above + "/" + escapee, ec);
        // A refused archive has no payload folder to check.
        if (!c.folder) continue;
        ASSERT_EQ(fresh.vecCamFiles.size(), 1u);
        EXPECT_EQ(fresh.vecCamFiles[0].name, escapee);
        EXPECT_EQ(fresh.vecCamFiles[0].folder, rec.strDecompressDir + c.folder);
        // The payload starts at depth 2 and each nested archive adds one: three levels give 5.
        EXPECT_EQ(fresh.vecCamFiles[0].depth, c.levels + 2);
    }
}

// A nested archive whose folder name is taken already (by a folder of the
// archive) gets a fresh folder: the two are walked once each.
TEST_F(DecompressWalk, NestedArchiveBesideItsNamesakeFolder) {
    const std::string inner = m_root + "/drills.zip";
    ASSERT_TRUE(WriteArchive(inner, ArchiveKind::Zip, {{"board.drl", kDrill, ""}}));
    ASSERT_EQ(Run(Archive("bundle.zip", ArchiveKind::Zip,
                          {{"drills/top.gtl", kGerber, ""}, {"drills.zip", ReadAll(inner), ""}})),
              0);
    // Exactly two records show that neither folder was walked twice, which would happen if the
    // archive were unpacked into the existing drills folder.
    ASSERT_EQ(rec.vecCamFiles.size(), 2u);
    EXPECT_EQ(Find("top.gtl")->folder, rec.strDecompressDir + "/drills");
    EXPECT_EQ(Find("board.drl")->folder, rec.strDecompressDir + "/drills_2");
    // Only the folder made for the archive is listed; the archive's own drills folder was not
    // created by nested unpacking.
    EXPECT_EQ(rec.vecCompressDirs, std::vector<std::string>{rec.strDecompressDir + "/drills_2"});
}

TEST_F(DecompressWalk, NestingStopsAtTheDepthLimit) {
    // A chain of archives, each holding the next; the innermost holds a Gerber.
    auto chain = [&](int levels) {
        std::string data;
        std::string name = "top.gtl";
        std::string payload = kGerber;
        for (int i = 0; i < levels; ++i) {
            const std::string path = m_root + "/chain-tmp.zip";
            EXPECT_TRUE(WriteArchive(path, ArchiveKind::Zip, {{name, payload, ""}}));
            payload = ReadAll(path);
            fs::remove(path);
            name = "level" + std::to_string(i) + ".zip";
        }
        const std::string input = m_root + "/chain.zip";
        std::ofstream(input, std::ios::binary) << payload;
        return input;
    };
    struct Case {
        int nested;  // archives inside the input
        int code;
    };
    // Tests both sides of the limit: one nested archive fewer than kMaxArchiveDepth still unpacks,
    // and exactly that many makes the run return -1.
    for (const Case& c : {Case{DecompressRecognition::kMaxArchiveDepth - 1, 0},
                          Case{DecompressRecognition::kMaxArchiveDepth, -1}}) {
        SCOPED_TRACE(c.nested);
        DecompressRecognition fresh = Fresh();
        // One more than the nested count, because the input is an archive of the chain too.
        fresh.strInputPath = chain(c.nested + 1);
        EXPECT_EQ(fresh.DoDecompressOperation(), c.code);
        if (c.code == 0) {
            ASSERT_EQ(fresh.vecCamFiles.size(), 1u);
            // The Gerber lies at the top of the innermost archive, so each nested archive adds one
            // to the starting depth of 2.
            EXPECT_EQ(fresh.vecCamFiles[0].depth, c.nested + 2);
        }
    }
}

TEST_F(DecompressWalk, BombLikeSizeStopsTheExtraction) {
    // The limit is 1 MiB, while the single entry unpacks to 16 MiB of one repeated character,
    // which packs into a very small archive. The size of the input file therefore gives no hint of
    // what comes out.
    rec.archiveLimits.maxTotalBytes = 1 << 20;
    const std::string input =
        Archive("bomb.zip", ArchiveKind::Zip, {{"big.gtl", std::string(16 << 20, '0'), ""}});
    EXPECT_EQ(Run(input), platform::kArchiveTooLarge);
    std::uintmax_t written = 0;
    for (const auto& e : fs::recursive_directory_iterator(m_root + "/work"))
        if (e.is_regular_file()) written += e.file_size();
    // The bound is 2 MiB, twice the limit, which leaves room for data written before the limit is
    // noticed but is far below the 16 MiB of the full entry.
    EXPECT_LE(written, std::uintmax_t(2) << 20);
    EXPECT_TRUE(rec.decResult.fileSets.empty());
}

}  // namespace
