/*
 * Takes AuditDispatch through complete runs and checks what it leaves in memory and on disk. A
 * test writes AuditList.ini, or AuditListSimple.ini for the simple modes, into a temporary folder
 * and sets configFolder and outputFolder before Init, which reads the settings and builds the
 * actions. Actions then fills the result and may draw layer pictures, and SaveResult writes the
 * JSON file with its packed copy. The helpers build boards and configurations and read the files
 * back, and runs are compared byte for byte where locale or earlier drawing must not matter.
 */
#include "auditcore/framework/AuditDispatch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "auditcore/framework/AuditJson.h"
#include "auditcore/framework/ReportActions.h"
#include "auditcore/testsupport/TestBoard.h"
#include "auditcore/testsupport/TestLocale.h"
#include "boardkit/model/ZrBitmapApplication.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "platform/CodePage936.h"
#include "platform/Folders.h"
#include "platform/testsupport/RecordingTarget.h"
#include "auditcore/framework/tests/packed_copy_util.h"
#include "auditcore/framework/tests/report_text_util.h"
#include "platform/testsupport/TestTempDir.h"

// A namespace of its own: the test sources of the program are compiled as
// one unit.
namespace report_dispatch {

namespace {

// Code-page 936 bytes of a text, as the report carries them.
std::string Gbk(const wchar_t* text) {
    return WideToJsonText(text);
}

// Any failure of stat counts as absent, also a missing parent folder. Folders count as existing,
// just like files.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A fresh folder of the running test, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag) : m_dir("report_" + tag), m_path(m_dir.Path()) {}
    const std::string& path() const { return m_path; }
    std::wstring wide() const { return ZrStringToWString(m_path); }
    // Writes a configuration file given as UTF-8 text in code page 936.
    void Write(const std::string& name, const std::string& utf8) const {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when Write returns. Binary mode keeps the converted bytes as they are.
        std::ofstream(m_path + "/" + name, std::ios::binary) << platform::Utf8ToCp936(utf8);
    }

private:
    // Must stay in front of m_path, which the constructor fills from m_dir.Path(): members are
    // initialised in the order of declaration.
    platform::testing::TestTempDir m_dir;
    std::string m_path;
};

// Width and height of a PNG file from its header; 0 x 0 when it is none.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
    const std::string b = ReadBytes(path);
    // A PNG starts with an 8-byte signature with the letters at offset 1. The header chunk's
    // length and type follow, then the width at 16 and the height at 20, so 24 bytes are the least
    // that is needed.
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&b](std::size_t at) {
        // Each byte goes through unsigned char first. Where char is signed, a byte from 0x80 up
        // would otherwise be widened with leading ones and spoil the upper bytes. A width of 280
        // is stored as 00 00 01 18.
        return (static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(b[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(b[at + 3]));
    };
    return {be32(16), be32(20)};
}

// A report configuration of the "1oz" weight with the actions given by
// their keys enabled.
std::string ConfigWith(const std::vector<const wchar_t*>& enabled) {
    std::string members;
    for (const wchar_t* key : enabled) {
        if (!members.empty()) members += ",";
        members += "\"" + U8(key) + "\":{\"action\":true}";
    }
    return "{\"AutoAudit\":{\"1oz\":{" + members + "}}}";
}

// Kept in the order of the action table. The first test compares the keys index by index, so a new
// or moved action has to be changed here too.
const wchar_t* const kKeys[] = {L"层信息",   L"尺寸",     L"最小线宽", L"最小线距", L"孔分析",  L"最小焊盘",
                                L"铜到板边", L"丝印分析", L"测试点",   L"金面积",   L"图片快照"};

}  // namespace

TEST(ReportDispatchInit, ConfigurationFileAndCopperWeightChooseTheSettings) {
    struct Case {
        int weight, simple;
        double widthLimit;
    };
    // The fixtures beside the program: 1oz 0.1 and 2oz 0.2 in the full
    // file, 0.15 and 0.25 in the simple one.
    const Case cases[] = {{1, 0, 0.1}, {2, 0, 0.2}, {3, 0, 0.2}, {0, 0, 0.2}, {1, 1, 0.15}, {2, 2, 0.25}};
    TestBoard board;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "weight " << c.weight << " simple " << c.simple);
        AuditDispatch dispatch;
        EXPECT_EQ(dispatch.configFolder, platform::ProgramDir());
        ASSERT_TRUE(dispatch.Init(board.job(), 1.2, c.weight, c.simple));
        EXPECT_EQ(dispatch.job, board.job());
        EXPECT_DOUBLE_EQ(dispatch.thickness, 1.2);
        // Stops the test before the loop and the fixed index 2 below could reach past the end of
        // the list.
        ASSERT_EQ(dispatch.actions.size(), 11u);
        for (std::size_t i = 0; i < 11; ++i) {
            EXPECT_EQ(dispatch.actions[i]->GetActionKey(), Gbk(kKeys[i]));
            EXPECT_EQ(dispatch.actions[i]->job, board.job());
        }
        // Position 2 is the track width action. Its limit differs in each of the four settings
        // blocks, which makes it a good mark of the block that was read.
        auto* width = dynamic_cast<ActionMinSegWidth*>(dispatch.actions[2]);
        ASSERT_NE(width, nullptr);
        EXPECT_DOUBLE_EQ(width->limit, c.widthLimit);
    }
}

TEST(ReportDispatchInit, MissingOrOddConfigurations) {
    TestBoard board;
    board.job()->SetJobName(L"odd");
    struct Case {
        const char* name;
        const char* text;  // null: no file
        bool init;
        std::size_t actions;
    };
    // Init fails only when the file is missing. Content it cannot use still counts as success with
    // no actions. In the last row the weight object has members, so the eleven actions are built,
    // but settings that are numbers and not objects enable none of them.
    const Case cases[] = {
        {"missing", nullptr, false, 0},
        {"no copper object", "{\"AutoAudit\":{\"2oz\":{\"x\":1}}}", true, 0},
        {"empty copper object", "{\"AutoAudit\":{\"1oz\":{}}}", true, 0},
        {"not an object", "[1, 2, 3]", true, 0},
        {"settings not an object", "{\"AutoAudit\":5}", true, 0},
        {"not JSON", "AutoAudit = 1", true, 0},
        {"action settings of another shape", "{\"AutoAudit\":{\"1oz\":{\"a\":1, \"\xe5\xb0\xba\xe5\xaf\xb8\":7}}}",
         true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder(c.name);
        if (c.text) folder.Write("AuditList.ini", c.text);
        AuditDispatch dispatch;
        // Both folders are replaced before Init, because the default configuration folder is the
        // program's own.
        dispatch.configFolder = folder.path();
        dispatch.outputFolder = folder.wide();
        EXPECT_EQ(dispatch.Init(board.job(), 1.6, 1, 0), c.init);
        EXPECT_EQ(dispatch.actions.size(), c.actions);
        for (ActionBase* action : dispatch.actions) EXPECT_FALSE(action->enabled);
        // Without actions the result holds only the remark.
        dispatch.Actions();
        // Actions is called even after Init has failed. It has to cope with an empty list and
        // still leave the remark.
        EXPECT_EQ(dispatch.result.getMemberNames(), std::vector<std::string>{"remark"});
        EXPECT_EQ(dispatch.result["remark"].asString(), "");
    }
}

namespace {

// A board of the size with a copper track and a layer for each case of the
// picture texts.
struct PictureBoard {
    PictureBoard(double width, double height) {
        board.job()->SetJobName(L"board1");
        board.SetProfile(BoundBox(0, width, 0, height));
        struct Layer {
            const wchar_t* name;
            LayerType type;
        };
        // The side comes from the name and the type text from the layer type. "Top" and "Bot" are
        // matched with their capitals, so "top layer" falls under the other side, and the drill
        // and rout layers belong to both sides whatever they are called.
        const Layer layers[] = {
            {L"Top Layer", LAYER_SIGNAL}, {L"Bot Silk", LAYER_SILK_SCREEN}, {L"Top Solder", LAYER_SOLDER_MASK},
            {L"Drl", LAYER_DRILL},        {L"Outline", LAYER_ROUT},         {L"top layer", LAYER_SIGNAL},
            {L"Mech", LAYER_OTHER},
        };
        for (const Layer& l : layers) {
            ZrLayerref* ref = board.AddLayer(l.name, l.type);
            // A drill layer gets a hole in place of a line. It sits at (5, 5), so the board has to
            // be larger than that in both directions.
            if (l.type == LAYER_DRILL)
                board.AddHole(ref, {5, 5}, 0.3);
            else
                board.AddLine(ref, {2, 2}, {width - 2, height - 2}, 0.2);
        }
        board.Finish();
    }
    TestBoard board;
};

struct ImageRecord {
    std::string name, oldName, side, type, imagePath;
};

// A result without pictures gives an empty list: the missing key reads as null, and looping over
// null does nothing.
std::vector<ImageRecord> ImageRecords(const Json::Value& result) {
    std::vector<ImageRecord> out;
    for (const Json::Value& item : result["layerImageInfo"])
        out.push_back({item["name"].asString(), item["old_name"].asString(), item["side"].asString(),
                       item["type"].asString(), item["imagePath"].asString()});
    return out;
}

}  // namespace

TEST(ReportDispatchPictures, SimpleModeOneRendersEveryLayerWithItsSideAndType) {
    PictureBoard b(10, 8);
    TempFolder folder("out");
    TempFolder config("config");
    // Mode 1 reads the simple file, so the settings go under that name. The size action has to be
    // among them, because no pictures are made without it.
    config.Write("AuditListSimple.ini", ConfigWith({L"尺寸", L"最小线宽", L"最小线距", L"孔分析"}));
    AuditDispatch dispatch;
    dispatch.configFolder = config.path();
    dispatch.outputFolder = folder.wide();
    ASSERT_TRUE(dispatch.Init(b.board.job(), 1.6, 1, 1));
    dispatch.Actions();
    const std::string out = folder.path() + "/";
    const std::vector<ImageRecord> expected = {
        {"Top Layer", "Top Layer", Gbk(L"顶层"), Gbk(L"线路"), out + "Top Layer.png"},
        {"Bot Silk", "Bot Silk", Gbk(L"底层"), Gbk(L"丝印"), out + "Bot Silk.png"},
        {"Top Solder", "Top Solder", Gbk(L"顶层"), Gbk(L"阻焊"), out + "Top Solder.png"},
        {"Drl", "Drl", Gbk(L"顶底层"), Gbk(L"钻孔"), out + "Drl.png"},
        {"Outline", "Outline", Gbk(L"顶底层"), Gbk(L"外形"), out + "Outline.png"},
        {"top layer", "top layer", Gbk(L"其他"), Gbk(L"线路"), out + "top layer.png"},
        {"Mech", "Mech", Gbk(L"其他"), Gbk(L"其他"), out + "Mech.png"},
    };
    const std::vector<ImageRecord> records = ImageRecords(dispatch.result);
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(records[i].name, expected[i].name);
        EXPECT_EQ(records[i].oldName, expected[i].oldName);
        EXPECT_EQ(records[i].side, expected[i].side);
        EXPECT_EQ(records[i].type, expected[i].type);
        EXPECT_EQ(records[i].imagePath, expected[i].imagePath);
        // The paths run in step with the records, one for each layer in the order of the job.
        EXPECT_EQ(dispatch.picturePaths[i], ZrStringToWString(expected[i].imagePath));
        // 10 x 8 mm grown by 2 mm a side, 20 pixels a millimetre.
        EXPECT_EQ(PngSize(expected[i].imagePath), std::make_pair(280u, 240u));
    }
    EXPECT_EQ(dispatch.layerCopies.size(), expected.size());
    // The layer copies are copies, bound to the job's layers.
    EXPECT_NE(dispatch.layerCopies[0], b.board.step()->GetAllLayerref()[0]);
    EXPECT_EQ(dispatch.layerCopies[0]->GetLayer(), b.board.step()->GetAllLayerref()[0]->GetLayer());
}

TEST(ReportDispatchPictures, PictureSizeAndWhenNoPicturesAreMade) {
    struct Case {
        const char* name;
        double width, height;
        int simple;
        bool sizeAction;
        // The size is the profile plus 2 mm on each side at 20 pixels a millimetre: (100 + 4) x 20
        // = 2080 and (80 + 4) x 20 = 1680. A width of 204 x 20 = 4080 is too much, and then both
        // sides are halved, to 2040 x 840. Pictures need simple mode 1 and the size action
        // together.
        unsigned pngWidth, pngHeight;  // 0: no pictures
    };
    const Case cases[] = {
        {"100 x 80", 100, 80, 1, true, 2080, 1680}, {"200 x 80 halved", 200, 80, 1, true, 2040, 840},
        {"simple mode 2", 10, 8, 2, true, 0, 0},    {"full mode", 10, 8, 0, true, 0, 0},
        {"size action off", 10, 8, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBoard board;
        board.job()->SetJobName(L"size");
        board.SetProfile(BoundBox(0, c.width, 0, c.height));
        board.AddLine(board.AddLayer(L"Top Layer", LAYER_SIGNAL), {1, 1}, {5, 5}, 0.2);
        board.Finish();
        TempFolder folder(c.name);
        const std::string config = c.sizeAction ? ConfigWith({L"尺寸", L"层信息"}) : ConfigWith({L"层信息"});
        folder.Write(c.simple ? "AuditListSimple.ini" : "AuditList.ini", config);
        AuditDispatch dispatch;
        dispatch.configFolder = folder.path();
        dispatch.outputFolder = folder.wide();
        ASSERT_TRUE(dispatch.Init(board.job(), 1.6, 1, c.simple));
        dispatch.Actions();
        const std::string png = folder.path() + "/Top Layer.png";
        if (c.pngWidth == 0) {
            EXPECT_FALSE(dispatch.result.isMember("layerImageInfo"));
            EXPECT_TRUE(dispatch.picturePaths.empty());
            EXPECT_FALSE(Exists(png));
        } else {
            ASSERT_EQ(dispatch.picturePaths.size(), 1u);
            EXPECT_EQ(PngSize(png), std::make_pair(c.pngWidth, c.pngHeight));
        }
        // The layer action must have run in each case, which shows that missing pictures do not
        // come from a report that stopped early.
        EXPECT_TRUE(dispatch.result.isMember(Gbk(L"层信息")));
    }
}

TEST(ReportDispatchPictures, NamesFromInputStayInsideTheOutputFolder) {
    struct Case {
        const wchar_t* oldName;
        const char* file;  // null: no picture
    };
    // The picture is named after the old name of the layer. Both kinds of slash become
    // underscores, so "a\b/c" gives a_b_c.png, and an extension is kept in front of the new one.
    // The names "." and ".." give no picture at all.
    const Case cases[] = {
        {L"../escape", ".._escape.png"}, {L"a\\b/c", "a_b_c.png"}, {L"..", nullptr}, {L".", nullptr},
        {L"plain.gtl", "plain.gtl.png"},
    };
    TestBoard board;
    board.job()->SetJobName(L"../job");
    board.SetProfile(BoundBox(0, 10, 0, 8));
    for (const Case& c : cases) {
        ZrLayerref* ref = board.AddLayer(std::wstring(L"L") + c.oldName, LAYER_SIGNAL);
        ref->GetLayer()->SetOldName(c.oldName);
        board.AddLine(ref, {1, 1}, {5, 5}, 0.2);
    }
    board.Finish();
    TempFolder parent("parent");
    // The output folder lies one level down, so a name climbing out through ".." would land in the
    // parent folder, whose content is counted below.
    const std::string outDir = parent.path() + "/out";
    ::mkdir(outDir.c_str(), 0755);
    parent.Write("AuditListSimple.ini", ConfigWith({L"尺寸"}));
    AuditDispatch dispatch;
    dispatch.configFolder = parent.path();
    dispatch.outputFolder = ZrStringToWString(outDir);
    ASSERT_TRUE(dispatch.Init(board.job(), 1.6, 1, 1));
    dispatch.Actions();
    dispatch.SaveResult();
    std::vector<std::string> made;
    for (const Case& c : cases)
        if (c.file) made.push_back(c.file);
    made.push_back(".._job.json");
    made.push_back(".._job.json.zip");
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDir(outDir, entries));
    std::vector<std::string> names;
    for (const platform::DirEntry& e : entries) names.push_back(e.name);
    // The expected names need the order in which ListDir returns its entries, since the two lists
    // are compared position by position.
    std::sort(made.begin(), made.end(), platform::DirNameLess);
    EXPECT_EQ(names, made);
    // Nothing beside the output folder but the configuration.
    entries.clear();
    ASSERT_TRUE(platform::ListDir(parent.path(), entries));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(dispatch.pictureRecords.size(), 3u);
    platform::ClearDir(outDir);
    ::rmdir(outDir.c_str());

    // A job name that is no file name writes nothing.
    for (const wchar_t* name : {L"..", L".", L""}) {
        TempFolder out("job");
        board.job()->SetJobName(name);
        // SaveResult reads the job name and the output folder when it is called. The finished run
        // can therefore be saved again with just these two changed.
        dispatch.outputFolder = out.wide();
        dispatch.SaveResult();
        entries.clear();
        ASSERT_TRUE(platform::ListDir(out.path(), entries));
        EXPECT_TRUE(entries.empty());
    }
}

namespace {

// Runs the report with the given enabled actions and saves it; returns the
// bytes of the result file.
std::string RunAndSave(TestBoard& board, const TempFolder& folder, const std::vector<const wchar_t*>& enabled,
                       platform::MessageTarget* target = nullptr) {
    folder.Write("AuditList.ini", ConfigWith(enabled));
    AuditDispatch dispatch;
    dispatch.configFolder = folder.path();
    dispatch.outputFolder = folder.wide();
    EXPECT_TRUE(dispatch.Init(board.job(), 1.6, 1, 0));
    dispatch.SetProgressHandle(target);
    dispatch.Actions();
    dispatch.SaveResult();
    return ReadBytes(folder.path() + "/" + ZrWStringToString(board.job()->GetJobName()) + ".json");
}

struct ReportBoard {
    ReportBoard() {
        board.job()->SetJobName(L"report");
        board.SetProfile(BoundBox(0, 30, 0, 20));
        ZrLayerref* top = board.AddLayer(L"Top Layer", LAYER_SIGNAL);
        board.AddLine(top, {2, 5}, {12, 5}, 0.1);
        // The tracks are 0.1 wide and 0.2 apart between centre lines, which leaves a gap of 0.1
        // for the spacing action to find.
        board.AddLine(top, {2, 5.2}, {12, 5.2}, 0.1);
        board.AddRoundPad(top, {20, 10}, 1.0);
        board.Finish();
    }
    TestBoard board;
};

}  // namespace

TEST(ReportDispatchSave, OneLineFileWithPackedCopyAndStatusTexts) {
    ReportBoard b;
    TempFolder folder("out");
    platform::RecordingTarget target;
    const std::string text = RunAndSave(b.board, folder, {L"层信息", L"最小线距", L"测试点"}, &target);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // The first line break is also the last character, so the whole report stands on one line.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    Json::Value root;
    ASSERT_TRUE(JsonFromText(text, root));
    EXPECT_TRUE(root.isMember(Gbk(L"层信息")));
    EXPECT_TRUE(root.isMember(Gbk(L"最小线距")));
    EXPECT_TRUE(root.isMember(Gbk(L"测试点")));
    EXPECT_TRUE(root.isMember("remark"));
    EXPECT_FALSE(root.isMember(Gbk(L"最小线宽")));
    // The packed copy unpacks to exactly the file's bytes.
    EXPECT_EQ(UnpackedBytes(folder.path() + "/report.json.zip"), text);
    // One status text per enabled action, in table order, on this thread.
    std::vector<std::pair<std::wstring, long>> status;
    for (const platform::Message& m : target.Messages())
        if (m.code == AuditDispatch::kStatusMessage)
            status.emplace_back(m.text.value_or(L""), static_cast<long>(m.lparam));
    const std::vector<std::pair<std::wstring, long>> expected = {
        {L"当前正在审核层信息", 10}, {L"当前正在审核最小线距", 10}, {L"当前正在审核测试点", 10}};
    EXPECT_EQ(status, expected);
}

TEST(ReportDispatchSave, FilesAreTheSameUnderEveryLocale) {
    ReportBoard b;
    const std::vector<const wchar_t*> enabled = {L"层信息", L"尺寸", L"最小线宽", L"最小线距", L"金面积"};
    TempFolder reference("c");
    // The reference is made before any locale is changed, and the check below ensures that it is
    // not an empty text compared with other empty texts.
    const std::string expected = RunAndSave(b.board, reference, enabled);
    ASSERT_FALSE(expected.empty());
    const std::string expectedZip = ReadBytes(reference.path() + "/report.json.zip");
    const int tried = ForEachTestLocale(PELLORA_TEST_LOCALE_DIR, [&](const char* name) {
        SCOPED_TRACE(name);
        TempFolder folder(name);
        EXPECT_EQ(RunAndSave(b.board, folder, enabled), expected);
        // The archives are compared byte for byte as well, which holds only as long as nothing
        // that differs between runs goes into them.
        EXPECT_EQ(ReadBytes(folder.path() + "/report.json.zip"), expectedZip);
    });
    if (tried == 0) GTEST_SKIP() << "no test locale available";
}

// The report with its layer pictures, as the result file's bytes followed by
// each picture's bytes.
std::string ReportWithPictures(TestBoard& board, const TempFolder& folder) {
    folder.Write("AuditListSimple.ini", ConfigWith({L"层信息", L"尺寸", L"最小线宽", L"丝印分析", L"金面积"}));
    AuditDispatch dispatch;
    dispatch.configFolder = folder.path();
    dispatch.outputFolder = folder.wide();
    EXPECT_TRUE(dispatch.Init(board.job(), 1.6, 1, 1));
    dispatch.Actions();
    dispatch.SaveResult();
    std::string bytes = ReadBytes(folder.path() + "/report.json");
    // Without pictures the returned bytes would be the JSON alone, and the canvas comparison would
    // pass without having looked at a single drawing.
    EXPECT_FALSE(dispatch.picturePaths.empty());
    for (const std::wstring& path : dispatch.picturePaths) bytes += ReadBytes(ZrWStringToString(path));
    return bytes;
}

// The process's kept canvas draws every picture of a report: the result and
// the pictures are the same bytes whatever size its surface has grown to
// before (the pictures and rasters of this board, 680 x 480 and 960 x 640,
// then drawn in a corner of a larger surface).
TEST(ReportDispatchSave, ResultAndPicturesDoNotDependOnTheKeptCanvas) {
    ReportBoard b;
    TempFolder folder("pictures");
    const std::string first = ReportWithPictures(b.board, folder);
    ASSERT_FALSE(first.empty());
    {
        // The inner block ends the lease before the next report needs the canvas. 1100 x 700
        // exceeds both sizes used by this board, so the second run draws on a larger surface than
        // it needs.
        SharedPictureCanvas lease;
        ASSERT_TRUE(lease.get().Reserve(1100, 700));
    }
    // The same folder is used again on purpose: the result contains the full path of each picture,
    // so another folder would change the bytes.
    EXPECT_EQ(ReportWithPictures(b.board, folder), first);
}

TEST(ReportDispatchSave, AnOutputFolderThatCannotBeWrittenWritesNothing) {
    ReportBoard b;
    TempFolder config("config");
    config.Write("AuditList.ini", ConfigWith({L"层信息"}));
    AuditDispatch dispatch;
    dispatch.configFolder = config.path();
    // The folder is named but never created. Saving must end quietly, and it must not create the
    // folder and put the report there.
    dispatch.outputFolder = config.wide() + L"/missing";
    ASSERT_TRUE(dispatch.Init(b.board.job(), 1.6, 1, 0));
    dispatch.Actions();
    dispatch.SaveResult();
    EXPECT_FALSE(Exists(config.path() + "/missing/report.json"));
    EXPECT_FALSE(Exists(config.path() + "/missing/report.json.zip"));
}

}  // namespace report_dispatch
