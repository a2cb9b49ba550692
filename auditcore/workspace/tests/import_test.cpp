// Opening designs in the workspace: Gerber sets from the BRDA_nc fixture,
// appended files, ODB++ archives, rout files, dropping the job, the file
// picker, the drill-format repair and an import on a worker thread.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/workspace/ZrDrillRepair.h"
#include "auditcore/workspace/ZrMessages.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/camio/ExcellonParse.h"
#include "boardkit/camio/FileFormat.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrContext.h"
#include "boardkit/model/ZrFlash.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "platform/DrawingSurface.h"
#include "platform/FilePicker.h"
#include "platform/testsupport/OsMesaViewHost.h"
#include "platform/testsupport/RecordingTarget.h"
#include "workspace_env.h"

namespace fs = std::filesystem;
using Codes = std::vector<std::uint32_t>;

// The changes of the board the workspace told its target of, in order (its
// other messages left out); each notice names the workspace as its key.
static std::vector<ZrWorkspace::BoardChange> BoardNotices(const platform::RecordingTarget& target, const ZrWorkspace* ws) {
    std::vector<ZrWorkspace::BoardChange> out;
    for (const platform::Message& m : target.Messages()) {
        if (m.code != zrmsg::kBoardChanged) continue;
        // EXPECT lets the collection go on after a mismatch, so a notice with a wrong key fails
        // the test and still appears in the returned order.
        EXPECT_EQ(m.lparam, reinterpret_cast<std::intptr_t>(ws));
        out.push_back(static_cast<ZrWorkspace::BoardChange>(m.wparam));
    }
    return out;
}
using Changes = std::vector<ZrWorkspace::BoardChange>;
constexpr ZrWorkspace::BoardChange kEdit = ZrWorkspace::BoardChange::Edit;
constexpr ZrWorkspace::BoardChange kJob = ZrWorkspace::BoardChange::Job;

namespace {

// The folder's "_nc" ending matters: opened as a Gerber set it gives the job name BRDA, because
// the ending is dropped.
const fs::path kFixture = fs::path(PELLORA_SOURCE_DIR) / "auditcore/workspace/tests/BRDA_nc";

std::wstring W(const fs::path& p) {
    return ZrStringToWString(p.string());
}

std::string N(const wchar_t* text) {
    return ZrWStringToString(text);
}

// A workspace without a window, reporting to a recording target.
struct Board {
    platform::RecordingTarget target;
    ZrWorkspace* ws = ZrWorkspace::Create();
    Board() { ws->SetMsgWindow(&target); }
    ~Board() {
        // The recorder is detached first, so the workspace no longer holds its address when it is
        // released. Members are destroyed after this body, so the recorder is still alive here.
        ws->SetMsgWindow(nullptr);
        ws->Release();
    }
    // A copy would release the same workspace a second time.
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    ZrJob* Job() { return ws->GetCurJob(); }
    // Looked up anew on each call because closing or importing replaces the job. The result is
    // null while no work step is set, so tests check it before use.
    ZrStep* Work() { return Job()->GetWorkStep(); }
    std::vector<std::string> LayerNames() {
        std::vector<std::string> out;
        for (ZrLayer* l : Job()->GetLayers()) out.push_back(N(l->GetName()));
        return out;
    }
};

// Gives the undo history an entry without touching the board, so a test can see through canUndo
// whether the history was cleared.
struct NoopCommand : UndoCommand {
    void undo() override {}
    void redo() override {}
};

// Messages without a text are left out, so the result does not run parallel to Codes(): a report
// of one beginning and three lines gives four codes but three texts.
std::vector<std::wstring> Texts(const platform::RecordingTarget& t) {
    std::vector<std::wstring> out;
    for (const platform::Message& m : t.Messages())
        if (m.text) out.push_back(*m.text);
    return out;
}

// A temporary folder removed with the object.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string. The path
        // copies the result before that string goes away.
        std::string pattern = (fs::path(workspace_env::Home()) / "import-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // With an error code remove_all reports file errors instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path p = path / name;
        fs::create_directories(p.parent_path());
        workspace_env::WriteFile(p.string(), text);
        return p;
    }
};

}  // namespace

TEST(GerberOpen, FixtureSetBecomesNamedSortedWorkStep) {
    Board b;
    platform::RecordingTarget report;
    platform::RecordingTarget rename;
    b.ws->GetUndoStack()->push(new NoopCommand);
    ASSERT_TRUE(b.ws->GetUndoStack()->canUndo());
    b.ws->CloseOldJob();
    // Forgets the notices of the push and of the closing, so that the list checked at the end
    // comes from the open alone.
    b.target.Clear();
    // The argument is a list of paths, each ended by a line feed; here a folder stands for the
    // files in it.
    b.ws->GerberFileOpen(W(kFixture) + L"/\n", &report, &rename, true);

    EXPECT_FALSE(b.ws->GetUndoStack()->canUndo());
    EXPECT_EQ(N(b.Job()->GetJobName()), "BRDA");
    ASSERT_NE(b.Work(), nullptr);
    const std::vector<ZrLayerref*> refs = b.Work()->GetAllLayerref();
    // Eight RS-274X files and one Excellon file.
    ASSERT_EQ(refs.size(), 9u);
    EXPECT_EQ(b.Job()->GetLayers().size(), 9u);
    EXPECT_TRUE(refs.front()->IsWorkLayer());
    EXPECT_TRUE(refs.front()->IsSnapLayer());
    for (std::size_t i = 1; i < refs.size(); ++i) EXPECT_FALSE(refs[i]->IsWorkLayer()) << i;
    EXPECT_TRUE(b.ws->GetCanAppendJob());
    // Both counters are atomic and end equal. The total of nine counts the files that became
    // layers, without the three skipped ones.
    EXPECT_EQ(b.ws->done.load(), b.ws->total.load());
    EXPECT_EQ(b.ws->total.load(), 9);

    // The job's layers in board order, top silk first; the step keeps the
    // import order.
    std::set<std::uint32_t> colours;
    int negatives = 0;
    for (ZrLayerref* r : refs) {
        colours.insert(r->GetLayer()->GetColor());
        if (r->GetLayer()->IsNegtive()) {
            ++negatives;
            EXPECT_EQ(N(r->GetLayer()->GetOldName()), "BRDA.G1");
        }
    }
    // Counted outside the loop, since the check inside it would also pass if no layer were
    // negative.
    EXPECT_EQ(negatives, 1);
    EXPECT_GT(colours.size(), 1u);
    const std::vector<ZrLayer*> layers = b.Job()->GetLayers();
    EXPECT_EQ(layers.front()->GetLayerType(), LAYER_SILK_SCREEN);
    EXPECT_EQ(N(layers.front()->GetOldName()), "BRDA.GTO");
    // Counted from the back, the order is GBO, then the drill file, then GKO, so the drill and
    // outline layers follow the bottom silk instead of being sorted in by name.
    EXPECT_EQ(N(layers[layers.size() - 3]->GetOldName()), "BRDA.GBO");
    EXPECT_EQ(N(layers[layers.size() - 2]->GetOldName()), "BRDA.DRL");
    EXPECT_EQ(N(layers.back()->GetOldName()), "BRDA.GKO");
    // The import gives the layer a new display name, and the file name lives on as the old name.
    // That is why other tests look layers up by old name.
    EXPECT_NE(N(layers.front()->GetName()), "BRDA.GTO");

    // The report: a beginning, then the skipped files by extension.
    EXPECT_EQ(report.Codes(), (Codes{zrmsg::kReportBegin, zrmsg::kReportLine, zrmsg::kReportLine, zrmsg::kReportLine}));
    std::vector<std::string> skipped;
    for (const std::wstring& t : Texts(report)) skipped.push_back(fs::path(ZrWStringToString(t)).filename().string());
    EXPECT_EQ(skipped, (std::vector<std::string>{"BRDA.EXTREP", "BRDA.PHO", "README.txt"}));
    EXPECT_EQ(rename.Codes(), (Codes{zrmsg::kClearStatus, zrmsg::kReportLine}));
    // The workspace's own target hears only of the board: the undo history
    // cleared (by the open and by the import), then the job replaced.
    EXPECT_EQ(b.target.Codes(), Codes(3, zrmsg::kBoardChanged));
    EXPECT_EQ(BoardNotices(b.target, b.ws), (Changes{kEdit, kEdit, kJob}));
}

TEST(GerberOpen, JobNameFromTheFirstFolder) {
    // Both readers skip a folder called "yg" in either case and drop an "_ok" ending, but only the
    // Gerber one also drops "nc". For /x/BRDA/nc/top.gbr the Gerber name is therefore BRDA and the
    // routing name is nc.
    const struct {
        const wchar_t* path;
        const char* gerber;
        const char* routing;
    } cases[] = {
        {L"/x/BRDA/yg/top.gbr", "BRDA", "BRDA"},
        {L"/x/BRDA/YG/top.gbr", "BRDA", "BRDA"},
        {L"/x/BRDA_nc/top.gbr", "BRDA", "BRDA_nc"},
        {L"/x/BRDA_NC/top.gbr", "BRDA", "BRDA_NC"},
        {L"/x/BRDA/nc/top.gbr", "BRDA", "nc"},
        {L"/x/BRDA_ok/top.gbr", "BRDA", "BRDA"},
        {L"C:\\jobs\\BRDA\\yg\\top.gbr", "BRDA", "BRDA"},
        {L"C:\\jobs/mixed\\top.gbr", "mixed", "mixed"},
        // Only a whole folder name or an underscore ending counts.
        {L"/x/book/top.gbr", "book", "book"},
        {L"/x/sync/top.gbr", "sync", "sync"},
        {L"/x/nc_board/top.gbr", "nc_board", "nc_board"},
        // No separator, or none left after dropping the sorting folder.
        {L"top.gbr", "default", "default"},
        {L"yg/top.gbr", "default", "default"},
        {L"/top.gbr", "default", "default"},
    };
    for (const auto& c : cases) {
        Board g;
        // None of these files needs to exist, because the name comes from the text of the path,
        // with either kind of separator.
        g.ws->GerberFileImport(std::wstring(c.path) + L"\n", nullptr, nullptr, true);
        EXPECT_EQ(N(g.Job()->GetJobName()), c.gerber) << N(c.path);
        // Nothing could be read: an empty work step, no appending.
        ASSERT_NE(g.Work(), nullptr);
        EXPECT_TRUE(g.Work()->GetAllLayerref().empty());
        EXPECT_FALSE(g.ws->GetCanAppendJob());
        // A second board, so that the routing name cannot be one left behind by the Gerber import.
        Board r;
        r.ws->RoutingFileOpen(std::wstring(c.path) + L"\n");
        EXPECT_EQ(N(r.Job()->GetJobName()), c.routing) << N(c.path);
    }
}

TEST(GerberOpen, PathListsAndThePicker) {
    struct Picker : platform::FilePicker {
        bool answer = true;
        std::vector<std::wstring> files;
        int asked = 0;
        bool pick(std::vector<std::wstring>& out) override {
            ++asked;
            // A cancelled pick leaves the caller's list untouched, and the workspace has to stop
            // on the false answer alone.
            if (answer) out = files;
            return answer;
        }
    };
    const std::wstring gtl = W(kFixture / "BRDA.GTL");
    {
        // Without a closing line feed there is no path.
        Board b;
        b.ws->GerberFileImport(gtl, nullptr, nullptr, true);
        EXPECT_TRUE(b.Job()->GetSteps().empty());
        EXPECT_FALSE(b.ws->GerberFileCheck(gtl));
        // The line feed turns the same text into a path. A folder passes when it holds Gerber
        // files, while the drill file does not count because it is Excellon.
        EXPECT_TRUE(b.ws->GerberFileCheck(gtl + L"\n"));
        EXPECT_TRUE(b.ws->GerberFileCheck(W(kFixture) + L"\n"));
        EXPECT_FALSE(b.ws->GerberFileCheck(W(kFixture / "BRDA.DRL") + L"\n"));
        // No picker: an empty list is cancelled.
        EXPECT_FALSE(b.ws->GerberFileCheck(L""));
        b.ws->GerberFileOpen(L"", nullptr, nullptr, true);
        EXPECT_TRUE(b.Job()->GetSteps().empty());
        b.ws->GerberFileImport(L"", nullptr, nullptr, true);
        EXPECT_TRUE(b.Job()->GetSteps().empty());
    }
    Picker picker;
    // The picker is set for the class, not for one workspace, so the boards created below use it
    // without being told.
    ZrWorkspace::SetFilePicker(&picker);
    {
        Board b;
        std::wstring list = L"kept\n";
        picker.answer = false;
        EXPECT_FALSE(b.ws->GetFilePath(list));
        EXPECT_EQ(list, L"kept\n");
        b.ws->GerberFileOpen(L"", nullptr, nullptr, true);
        EXPECT_TRUE(b.Job()->GetSteps().empty());

        picker.answer = true;
        picker.files = {gtl, W(kFixture / "BRDA.GBL")};
        EXPECT_TRUE(b.ws->GetFilePath(list));
        // An accepted pick replaces the list, so "kept" is gone, and each file gets its own
        // closing line feed, the form the open functions need.
        EXPECT_EQ(list, gtl + L"\n" + W(kFixture / "BRDA.GBL") + L"\n");
        b.ws->GerberFileOpen(L"", nullptr, nullptr, true);
        ASSERT_NE(b.Work(), nullptr);
        EXPECT_EQ(b.Work()->GetAllLayerref().size(), 2u);
        EXPECT_EQ(N(b.Job()->GetJobName()), "BRDA");
    }
    // The class would otherwise keep a pointer to a local object after this test returns.
    ZrWorkspace::SetFilePicker(nullptr);
}

TEST(GerberOpen, AnAppendedDrillFileIsADrillLayerOfTheDesign) {
    Board b;
    b.ws->GerberFileOpen(W(kFixture / "BRDA.GTL") + L"\n", nullptr, nullptr, true);
    const std::size_t before = b.Job()->GetLayers().size();
    b.ws->AppendAnotherJob(W(kFixture / "BRDA.DRL") + L"\n", true);
    const std::vector<ZrLayer*> layers = b.Job()->GetLayers();
    ASSERT_EQ(layers.size(), before + 1);
    EXPECT_TRUE(layers.back()->isAppendFile());
    // A drill file keeps its type when appended, unlike the appended copper and mask files of the
    // next test, which become LAYER_OTHER2.
    EXPECT_EQ(layers.back()->GetLayerType(), LAYER_DRILL);
    // The job lists the layer, but its entities hang on the step's own reference to it, so an
    // append has to fill both.
    ZrLayerref* ref = b.Work()->GetLayerrefByLayer(layers.back());
    ASSERT_NE(ref, nullptr);
    EXPECT_FALSE(ref->GetAllEntity().empty());
}

TEST(GerberOpen, AppendAddsMarkedLayersToTheWorkStep) {
    {
        // Nothing open: only the undo stack is cleared.
        Board b;
        b.ws->GetUndoStack()->push(new NoopCommand);
        b.ws->AppendAnotherJob(W(kFixture / "BRDA.GTL") + L"\n", true);
        EXPECT_FALSE(b.ws->GetUndoStack()->canUndo());
        EXPECT_TRUE(b.Job()->GetLayers().empty());
        // The recorded command and the history's clear are the only
        // changes of the board.
        EXPECT_EQ(BoardNotices(b.target, b.ws), (Changes{kEdit, kEdit}));
        EXPECT_EQ(b.target.Codes(), Codes(2, zrmsg::kBoardChanged));
    }
    Board b;
    b.ws->GerberFileOpen(W(kFixture) + L"/\n", nullptr, nullptr, true);
    const std::vector<std::string> before = b.LayerNames();
    std::vector<std::uint32_t> colours;
    for (ZrLayer* l : b.Job()->GetLayers()) colours.push_back(l->GetColor());
    // Kept for comparison: an append must add to this very step and not put a new one in its
    // place.
    ZrStep* work = b.Work();
    b.target.Clear();

    const std::wstring two = W(kFixture / "BRDA.GTL") + L"\n" + W(kFixture / "BRDA.GTS") + L"\n";
    b.ws->AppendAnotherJob(two, true);
    // The second append of the same files meets layers that the first one already marked. It must
    // give four new layers in all, without doubling the name ending.
    b.ws->AppendAnotherJob(two, true);
    // Each append clears the history and changes the job's layers.
    EXPECT_EQ(b.target.Codes(), Codes(4, zrmsg::kBoardChanged));
    EXPECT_EQ(BoardNotices(b.target, b.ws), (Changes{kEdit, kJob, kEdit, kJob}));
    EXPECT_EQ(N(b.Job()->GetJobName()), "BRDA");
    EXPECT_EQ(b.Work(), work);
    const std::vector<ZrLayer*> layers = b.Job()->GetLayers();
    ASSERT_EQ(layers.size(), before.size() + 4);
    // The layers of the open design keep their places, names and colours, and appended ones go
    // behind them. The two loops therefore split the list at the old size.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(N(layers[i]->GetName()), before[i]);
        EXPECT_EQ(layers[i]->GetColor(), colours[i]);
        EXPECT_FALSE(layers[i]->isAppendFile());
    }
    for (std::size_t i = before.size(); i < layers.size(); ++i) {
        const std::string name = N(layers[i]->GetName());
        // Both offsets need a name of at least four characters. With a shorter one the unsigned
        // subtraction would wrap round and substr would throw.
        EXPECT_EQ(name.substr(name.size() - 2), "_1") << name;
        EXPECT_NE(name.substr(name.size() - 4), "_1_1") << name;
        EXPECT_TRUE(layers[i]->isAppendFile());
        EXPECT_EQ(layers[i]->GetLayerType(), LAYER_OTHER2);
        ZrLayerref* ref = work->GetLayerrefByLayer(layers[i]);
        ASSERT_NE(ref, nullptr) << name;
        EXPECT_FALSE(ref->GetAllEntity().empty());
        // Every appended layer belongs to the work step, not to the
        // released import step.
        EXPECT_EQ(ref->GetParent(), work) << name;
    }
    EXPECT_EQ(work->GetAllLayerref().size(), layers.size());
    // The user interface removes the appended layers before appending again.
    b.Job()->ClearAppendLayer();
    EXPECT_EQ(b.LayerNames(), before);
    // Clearing has to take the layers out of the step as well as the job, or the step would still
    // refer to layers the job has dropped.
    EXPECT_EQ(work->GetAllLayerref().size(), before.size());
}

TEST(GerberOpen, CloseOldJobStartsAfresh) {
    Board b;
    b.ws->GerberFileOpen(W(kFixture) + L"/\n", nullptr, nullptr, true);
    // Leaves the default operation, so the return to single select after closing is a visible
    // change.
    b.ws->SetRectSelectOperation();
    b.ws->GetUndoStack()->push(new NoopCommand);
    // The new job may take the freed job's address, so the workspace's job
    // count tells that the job is another one.
    const std::uint64_t old = b.ws->GetJobSerial();
    b.target.Clear();
    b.ws->CloseOldJob();
    EXPECT_NE(b.ws->GetJobSerial(), old);
    EXPECT_TRUE(b.Job()->GetLayers().empty());
    EXPECT_TRUE(b.Job()->GetSteps().empty());
    EXPECT_FALSE(b.ws->GetCanAppendJob());
    EXPECT_FALSE(b.ws->GetUndoStack()->canUndo());
    EXPECT_EQ(b.ws->GetOperationType(), OPERATION_SINGLE_SELECT);
    // The replaced rectangle select clears its status text as it goes.
    EXPECT_EQ(b.target.Codes(), (Codes{zrmsg::kBoardChanged, zrmsg::kClearStatus, zrmsg::kOperationReplaced,
                                       zrmsg::kOperationAttached, zrmsg::kBoardChanged}));
    // The history is cleared first and the job notice comes last, after the operation has been
    // exchanged, so a listener that hears of the new job finds the default operation in place.
    EXPECT_EQ(BoardNotices(b.target, b.ws), (Changes{kEdit, kJob}));
}

// ---- ODB++ archives ----

namespace {

struct Entry {
    std::string name;
    std::string body;
};

// Writes a gzip-compressed tar file with libarchive. The filter and the format have to be chosen
// before the file is opened, and each entry's header has to go out before its data.
void MakeTgz(const fs::path& path, const std::vector<Entry>& entries, std::size_t cut = 0) {
    struct archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, path.string().c_str());
    for (const Entry& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        // The tar header stores the size, so it must be known before the header is written and
        // must match the bytes that follow.
        archive_entry_set_size(entry, la_int64_t(e.body.size()));
        archive_entry_set_perm(entry, 0644);
        archive_write_header(a, entry);
        archive_write_data(a, e.body.data(), e.body.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive and flushes the compressed data, so the file is
    // complete only after this call.
    archive_write_close(a);
    archive_write_free(a);
    if (cut) fs::resize_file(path, cut);
}

// Builds the files of a small ODB++ job: a matrix with two layers, a job name, a one-inch square
// profile and a few features. The folder names under steps and layers must match the NAME values
// in the matrix, since these tie the files to their rows.
std::vector<Entry> OdbJob(bool twoSteps) {
    std::string matrix = "STEP {\n COL=1\n NAME=pcb\n}\n";
    if (twoSteps) matrix += "STEP {\n COL=2\n NAME=panel\n}\n";
    matrix +=
        "LAYER {\n ROW=1\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=top\n POLARITY=POSITIVE\n}\n"
        "LAYER {\n ROW=2\n CONTEXT=BOARD\n TYPE=SOLDER_MASK\n NAME=smt\n POLARITY=POSITIVE\n}\n";
    std::vector<Entry> e = {
        {"job/matrix/matrix", matrix},
        {"job/misc/info", "JOB_NAME=small\nUNITS=INCH\n"},
        {"job/steps/pcb/profile", "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\nSE\n"},
        {"job/steps/pcb/layers/top/features", "$0 r10\nP 0.5 0.5 0 P 0 0\nL 0 0 1 0 0 P 0\n"},
        {"job/steps/pcb/layers/smt/features", "$0 r20\nP 0.5 0.5 0 P 0 0\n"},
    };
    // The second step has no layers of its own and only repeats pcb in a 2 by 3 grid, which makes
    // the archive a panel job with two steps.
    if (twoSteps)
        e.push_back(
            {"job/steps/panel/stephdr", "STEP-REPEAT {\n NAME=pcb\n X=1\n Y=2\n DX=3\n DY=4\n NX=2\n NY=3\n}\n"});
    return e;
}

}  // namespace

TEST(OdbImport, OneStepArchiveBecomesTheWorkStep) {
    TempDir dir;
    const fs::path tgz = dir.path / "small.tgz";
    MakeTgz(tgz, OdbJob(false));
    // Neither level of this folder exists yet, so the import has to create both.
    const fs::path extract = dir.path / "Decompress/2026-12-15";
    Board b;
    b.ws->GetUndoStack()->push(new NoopCommand);
    ASSERT_TRUE(b.ws->TgzImport(W(extract), W(tgz)));
    EXPECT_FALSE(b.ws->GetUndoStack()->canUndo());
    EXPECT_EQ(N(b.Job()->GetJobName()), "small");
    ASSERT_NE(b.Work(), nullptr);
    EXPECT_EQ(N(b.Work()->GetStepName()), "pcb");
    EXPECT_EQ(b.Work()->GetAllLayerref().size(), 2u);
    EXPECT_TRUE(b.ws->GetCanAppendJob());
    const std::vector<ZrLayer*> layers = b.Job()->GetLayers();
    ASSERT_EQ(layers.size(), 2u);
    // Colours are handed out after the layers are read, and two neighbours must be
    // distinguishable.
    EXPECT_NE(layers[0]->GetColor(), layers[1]->GetColor());
    EXPECT_EQ(b.ws->done.load(), b.ws->total.load());

    // The same archive again the same day unpacks beside the first, never
    // over it, and stays inside the given folder.
    b.ws->CloseOldJob();
    ASSERT_TRUE(b.ws->TgzImport(W(extract), W(tgz)));
    int folders = 0;
    // The flag adds 0 or 1, so only folders are counted: one for each of the two imports.
    for (const auto& e : fs::directory_iterator(extract)) folders += e.is_directory();
    EXPECT_EQ(folders, 2);
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_TRUE(e.path() == tgz || e.path() == dir.path / "Decompress") << e.path();
}

TEST(OdbImport, UnusableArchivesLeaveTheOpenJob) {
    TempDir dir;
    const fs::path two = dir.path / "two.tgz";
    // This archive is whole, but it holds two steps, and TgzImport answers false for that.
    MakeTgz(two, OdbJob(true));
    // Cut before its matrix: nothing of a job to read.
    const fs::path cut = dir.path / "cut.tgz";
    MakeTgz(cut, OdbJob(false));
    fs::resize_file(cut, 64);
    const fs::path escape = dir.path / "escape.tgz";
    std::vector<Entry> evil = OdbJob(false);
    // The entry's name climbs two levels above the extraction folder, while the rest of the
    // archive is an ordinary job.
    evil.push_back({"../../outside.txt", "x"});
    MakeTgz(escape, evil);

    for (const fs::path& p : {two, cut, dir.path / "missing.tgz", escape}) {
        Board b;
        // Each archive meets a board with a design already open, because the point is what happens
        // to that design when the import fails.
        b.ws->GerberFileOpen(W(kFixture / "BRDA.GTL") + L"\n", nullptr, nullptr, true);
        ZrJob* open = b.Job();
        ZrStep* work = b.Work();
        const bool ok = b.ws->TgzImport(W(dir.path / "x"), W(p));
        // Nothing lands outside the extraction folder, wherever it points.
        for (const auto& e : fs::recursive_directory_iterator(workspace_env::Home()))
            if (e.path().filename() == "outside.txt") ADD_FAILURE() << e.path();
        if (p == escape) continue;  // refused or read without the bad entry
        EXPECT_FALSE(ok) << p;
        // A new job could in principle sit at the address of a freed one, so the step count and
        // the job name below are checked along with the pointers.
        EXPECT_EQ(b.Job(), open) << p;
        EXPECT_EQ(b.Work(), work) << p;
        EXPECT_EQ(b.Job()->GetSteps().size(), 1u) << p;
        EXPECT_EQ(N(b.Job()->GetJobName()), "BRDA") << p;
    }
}

// An archive cut short opens as far as it is sound, and the workspace says
// what it lacks; the next import forgets it.
TEST(OdbImport, ACutArchiveOpensAsFarAsItIsSoundAndSaysWhatIsMissing) {
    const fs::path whole = fs::path(PELLORA_SOURCE_DIR) / "../shared/testdata/odbpp-kicad/_packed/odb-kitchen-sink.tgz";
    if (!fs::exists(whole)) GTEST_SKIP() << "no test data";
    TempDir dir;
    const fs::path cut = dir.path / "sink.tgz";
    fs::copy_file(whole, cut);
    // A gzip stream can be unpacked up to the point where it breaks off, so the entries in the
    // first half are still there to read.
    fs::resize_file(cut, fs::file_size(whole) / 2);
    Board b;
    b.ws->GerberFileOpen(W(kFixture / "BRDA.GTL") + L"\n", nullptr, nullptr, true);
    ZrJob* open = b.Job();
    // The path ends in a line feed here and has none in the other imports; both forms are
    // accepted, and the damage record below names the file without it.
    ASSERT_TRUE(b.ws->TgzImport(W(dir.path / "x"), W(cut) + L"\n"));
    EXPECT_NE(b.Job(), open);
    ASSERT_NE(b.Work(), nullptr);
    const ZrArchiveDamage& damage = b.ws->LastArchiveDamage();
    EXPECT_EQ(fs::path(damage.archive), cut);
    EXPECT_FALSE(damage.reason.empty());
    ASSERT_FALSE(damage.missing.empty());
    // rfind with position 0 tests only the start of the text, so each missing part must be named
    // from the job's folder PCB downwards.
    for (const std::string& part : damage.missing) EXPECT_EQ(part.rfind("PCB/", 0), 0u) << part;
    b.ws->CloseOldJob();
    ASSERT_TRUE(b.ws->TgzImport(W(dir.path / "y"), W(whole)));
    // The record describes the latest import, so a whole archive has to empty it; otherwise an old
    // warning would stick to a sound design.
    EXPECT_TRUE(b.ws->LastArchiveDamage().reason.empty());
}

// KiCad's jobs: the board layers are recognised from their matrix rows
// (copper by row, the surface layers by their side of the copper) and keep
// their matrix names as old names; the other layers keep their names.
TEST(OdbImport, RealKicadArchivesGetTheirLayersRecognisedFromTheMatrix) {
    // The key is the name in the matrix, and the value is the name and type after recognition. In
    // the last row both names are equal and the type is LAYER_OTHER: those layers are left as they
    // came.
    const std::map<std::string, std::pair<std::string, LayerType>> expected = {
        {"f.cu", {"Top Layer", LAYER_SIGNAL}},        {"b.cu", {"Bot Layer", LAYER_SIGNAL}},
        {"f.mask", {"Top Solder", LAYER_SOLDER_MASK}}, {"b.mask", {"Bot Solder", LAYER_SOLDER_MASK}},
        {"f.silkscreen", {"Top Silk", LAYER_SILK_SCREEN}}, {"b.silkscreen", {"Bot Silk", LAYER_SILK_SCREEN}},
        {"f.paste", {"Top Paste", LAYER_SOLDER_PASTE}}, {"b.paste", {"Bot Paste", LAYER_SOLDER_PASTE}},
        {"edge.cuts", {"edge.cuts", LAYER_OTHER}},     {"comp_+_top", {"comp_+_top", LAYER_OTHER}},
    };
    // Counts the archives present, so that one missing file shortens the test and only the lack of
    // both skips it.
    int read = 0;
    for (const char* name : {"odb-output.tgz", "odb-kitchen-sink.tgz"}) {
        const fs::path tgz = fs::path(PELLORA_SOURCE_DIR) / "../shared/testdata/odbpp-kicad/_packed" / name;
        if (!fs::exists(tgz)) continue;
        ++read;
        SCOPED_TRACE(name);
        TempDir dir;
        Board b;
        ASSERT_TRUE(b.ws->TgzImport(W(dir.path), W(tgz)));
        ASSERT_NE(b.Work(), nullptr);
        EXPECT_TRUE(b.ws->GetCanAppendJob());
        std::map<std::string, ZrLayer*> byOldName;
        for (ZrLayer* layer : b.Job()->GetLayers()) {
            // A layer that was not renamed may have no old name. Falling back to its present name
            // makes the key the matrix name in both cases.
            const std::string old = N(layer->GetOldName()).empty() ? N(layer->GetName()) : N(layer->GetOldName());
            byOldName[old] = layer;
        }
        for (const auto& [matrixName, want] : expected) {
            // Has to stop the test here, because operator[] would insert a null pointer for an
            // absent name and the next line would follow it.
            ASSERT_TRUE(byOldName.count(matrixName)) << matrixName;
            EXPECT_EQ(N(byOldName[matrixName]->GetName()), want.first) << matrixName;
            EXPECT_EQ(byOldName[matrixName]->GetLayerType(), want.second) << matrixName;
        }
        LayerAnalyze analyze;
        // The analysis works on the step set here, so this must come before StartAnalyze, which
        // fills the layer pointers. They show that the recognised layers are enough to find the
        // outer sides of the board.
        analyze.pStep = b.Work();
        analyze.StartAnalyze();
        EXPECT_NE(analyze.pTopSignal, nullptr);
        EXPECT_NE(analyze.pBotSignal, nullptr);
        EXPECT_NE(analyze.pTopMask, nullptr);
        EXPECT_NE(analyze.pBotSilk, nullptr);
    }
    if (read == 0) GTEST_SKIP() << "no test data";
}

TEST(GerberOpen, RealEkf2Set) {
    const fs::path set = fs::path(PELLORA_SOURCE_DIR) / "../shared/testdata/gerbv/example/ekf2";
    if (!fs::exists(set)) GTEST_SKIP() << "no test data";
    Board b;
    platform::RecordingTarget report;
    b.ws->GerberFileOpen(W(set) + L"/\n", &report, nullptr, true);
    EXPECT_EQ(N(b.Job()->GetJobName()), "ekf2");
    ASSERT_NE(b.Work(), nullptr);
    EXPECT_EQ(b.Work()->GetAllLayerref().size(), 19u);
    // The README is reported as skipped but does not enter the total, so the total equals the
    // number of layers.
    EXPECT_EQ(b.ws->total.load(), 19);
    EXPECT_EQ(b.ws->done.load(), 19);
    const std::vector<std::wstring> skipped = Texts(report);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(fs::path(ZrWStringToString(skipped[0])).filename(), "README.txt");
}

// ---- Drill-format repair ----

namespace {

// A step with Excellon layers read from text with the 3.3 millimetre default.
struct DrillStep {
    ZrJob* job = ZrJob::Create();
    ZrStep* step = ZrStep::Create();
    // The step is handed to the job at once, and the destructor then releases the job alone.
    DrillStep() { job->AppendStep(step); }
    ~DrillStep() { job->Release(); }
    DrillStep(const DrillStep&) = delete;
    DrillStep& operator=(const DrillStep&) = delete;
    ZrLayerref* Add(const char* name, const std::string& text, LayerType type, bool marked = false) {
        ZrLayer* layer = ZrLayer::Create();
        layer->SetName(ZrStringToWString(name).c_str());
        layer->SetLayerType(type);
        if (marked) {
            auto* a = new Attribute;
            // This attribute marks a layer that is not put to the guesser itself but takes over
            // the format found for another layer.
            a->SetValue("int_DrillLayer_Attri", ZrVariant::FromInt(1));
            layer->SetObjectAttribute(a);
        }
        job->AppendLayer(layer);
        ZrLayerref* ref = ZrLayerref::Create();
        ref->SetLayer(layer);
        step->AppendLayerref(ref);
        // A heap copy with a closing zero, because the repair reads the layer again from this text
        // long after the caller's string is gone.
        char* buffer = new char[text.size() + 1];
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = '\0';
        FileFormat* f = FileFormat::Create(FILE_EXCELLON, ZrStringToWString(name).c_str(), buffer,
                                           static_cast<int>(text.size()), 3, 3, ZR_UNIT_MM, true, ZERO_TRAILING, 0, 0);
        // The format must hang on the layer before parsing, since the repair later changes it
        // there and reads the text again by it.
        ref->SetFileFormat(f);
        ExcellonParse(f, ref).ImportExcellon();
        ref->Update();
        return ref;
    }
};

double FirstX(ZrLayerref* ref) {
    const std::vector<ZrEntity*> e = ref->GetAllEntity();
    // An empty layer gives -1, which no test expects, so a lost hole shows up as a wrong number.
    // The cast requires the first entity to be a flash, as a drilled hole is.
    return e.empty() ? -1 : static_cast<ZrFlash*>(e.front())->GetPosition().x;
}

// One hole whose place tells the format: 050000 is 050.000, or 50 mm, with 3.3 digits and 05.0000,
// or 5 mm, with 2.4 digits.
const char* const kHoles = "M48\nT01C1.000\n%\nT01\nX050000Y050000\nM30\n";

}  // namespace

TEST(DrillRepair, GuessedFormatsAndTheDeferredLayers) {
    const auto twoFour = [](ZrLayerref* r) {
        r->GetFileFormat()->SetDigtalFormatX(2, 4);
        r->GetFileFormat()->SetDigtalFormatY(2, 4);
    };
    {
        // The guess keeps the format: the layer is not read again.
        DrillStep s;
        ZrLayerref* d = s.Add("a.drl", kHoles, LAYER_DRILL);
        // Reading again would replace the entities, so an unchanged address shows that the layer
        // was left alone.
        ZrEntity* before = d->GetAllEntity().front();
        int calls = 0;
        RepairDrillFormats(s.step, [&](ZrLayerref*, bool several) {
            ++calls;
            EXPECT_FALSE(several);
            return true;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(d->GetAllEntity().front(), before);
    }
    {
        // One aligns with 2.4 digits; the marked layer and the routing
        // layer are read again with its X format, and keep their Y digits.
        DrillStep s;
        ZrLayerref* marked = s.Add("m.drl", kHoles, LAYER_DRILL, true);
        ZrLayerref* rout = s.Add("r.rou", kHoles, LAYER_ROUTING);
        ZrLayerref* good = s.Add("g.drl", kHoles, LAYER_DRILL);
        // Y digits and a coordinate mode unlike those of the other layers, so the checks below can
        // tell that the X digits alone are handed over.
        marked->GetFileFormat()->SetDigtalFormatY(4, 2);
        marked->GetFileFormat()->SetAbsCoord(false);
        EXPECT_NEAR(FirstX(good), 50.0, 1e-9);
        std::vector<ZrLayerref*> guessed;
        RepairDrillFormats(s.step, [&](ZrLayerref* r, bool several) {
            guessed.push_back(r);
            // True although just one layer reaches the guesser, so the flag also takes account of
            // the layers that wait for the result.
            EXPECT_TRUE(several);
            twoFour(r);
            return true;
        });
        EXPECT_EQ(guessed, (std::vector<ZrLayerref*>{good}));
        EXPECT_NEAR(FirstX(good), 5.0, 1e-9);
        EXPECT_NEAR(FirstX(marked), 5.0, 1e-9);
        EXPECT_NEAR(FirstX(rout), 5.0, 1e-9);
        int i = 0, d = 0;
        marked->GetFileFormat()->GetDigtalFormatY(i, d);
        // Packs both digit counts into one number for the comparison: 4 and 2 give 42, the value
        // set above.
        EXPECT_EQ(i * 10 + d, 42);
        EXPECT_FALSE(marked->GetFileFormat()->GetAbsCoord());
        // The index was rebuilt over the new entities.
        std::vector<ZrEntity*> found;
        marked->PointSearchEntity(AcGePoint2d(5, 5), 0.01, found);
        EXPECT_EQ(found.size(), 1u);
    }
    {
        // Nothing aligns: each keeps what the guesser wrote into it.
        DrillStep s;
        ZrLayerref* a = s.Add("a.drl", kHoles, LAYER_DRILL);
        ZrLayerref* b = s.Add("b.drl", kHoles, LAYER_DRILL);
        ZrLayerref* marked = s.Add("m.drl", kHoles, LAYER_DRILL, true);
        RepairDrillFormats(s.step, [&](ZrLayerref* r, bool) {
            // The guesser changes the format of one layer but reports no fit. That layer is still
            // read again with 2.4 digits and its hole moves from 50 to 5.
            if (r == a) twoFour(r);
            return false;
        });
        EXPECT_NEAR(FirstX(a), 5.0, 1e-9);
        EXPECT_NEAR(FirstX(b), 50.0, 1e-9);
        // No layer fitted, so there is no format to hand over and the marked layer keeps its first
        // reading.
        EXPECT_NEAR(FirstX(marked), 50.0, 1e-9);
    }
}

TEST(DrillRepair, ReadingAgainKeepsTheGuessedFormatOverTheHeader) {
    // Each header declares a unit, a zero rule or digits that differ from
    // what the guesser settles on (millimetre 2.4, leading zeros written).
    const struct {
        const char* name;
        const char* header;
    } cases[] = {
        {"metric", "M48\nMETRIC\n"},
        {"inch, trailing zeros", "M48\nINCH,TZ\n"},
        {"metric, leading zeros, digits", "M48\nMETRIC,LZ,000.000\n"},
        {"file format comment", "M48\n;FILE_FORMAT=3:3\nINCH\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrillStep s;
        // Two holes, so that X and Y are each seen with a value of their own: with 2.4 digits they
        // lie at (5, 5) and (15, 10).
        const std::string text = std::string(c.header) + "T01C1.000\n%\nT01\nX050000Y050000\nX150000Y100000\nM30\n";
        ZrLayerref* d = s.Add("a.drl", text, LAYER_DRILL);
        RepairDrillFormats(s.step, [](ZrLayerref* r, bool) {
            FileFormat* f = r->GetFileFormat();
            // Sets the tool unit as well as the coordinate unit, since the two are held apart and
            // a header in inches would otherwise still scale the holes.
            f->SetUnitType(ZR_UNIT_MM);
            f->SetToolUnit(ZR_UNIT_MM);
            f->SetLZero(ZERO_TRAILING);
            f->SetDigtalFormatX(2, 4);
            f->SetDigtalFormatY(2, 4);
            return true;
        });
        const std::vector<ZrEntity*> holes = d->GetAllEntity();
        ASSERT_EQ(holes.size(), 2u);
        // 050000 gives 5.0000. Had the INCH header won, the hole would lie at 127 mm, and with 3.3
        // digits at 50.
        EXPECT_NEAR(static_cast<ZrFlash*>(holes[0])->GetPosition().x, 5.0, 1e-9);
        EXPECT_NEAR(static_cast<ZrFlash*>(holes[1])->GetPosition().y, 10.0, 1e-9);
        // The tool size is read in millimetres too.
        EXPECT_NEAR(holes[0]->GetBoundBox().Width(), 1.0, 1e-9);
        // The header is parsed again during the second reading, so the stored format is checked
        // too, not just the positions that came out of it.
        const FileFormat* f = d->GetFileFormat();
        EXPECT_EQ(f->GetUnitType(), ZR_UNIT_MM);
        EXPECT_EQ(f->GetLZero(), ZERO_TRAILING);
        int i = 0, dd = 0;
        f->GetDigtalFormatX(i, dd);
        EXPECT_EQ(i * 10 + dd, 24);
        f->GetDigtalFormatY(i, dd);
        EXPECT_EQ(i * 10 + dd, 24);
    }
}

namespace {

// The drill layer of the open job's work step and the pads of its top copper.
ZrLayerref* LayerByOldName(ZrStep* step, const char* name) {
    // Compares old names because the import renames recognised layers. The first match wins, and
    // the result is null when the file gave no layer.
    for (ZrLayerref* r : step->GetAllLayerref())
        if (N(r->GetLayer()->GetOldName()) == name) return r;
    return nullptr;
}

// Holes farther than 0.0254 mm from every top-copper pad centre.
int StrayHoles(ZrLayerref* drill, ZrLayerref* copper) {
    int stray = 0;
    // Tries each hole against every copper flash and passes over tracks and areas, which have no
    // pad centre. The drill entities are cast without a look at their type, so the drill layer
    // must hold nothing but flashes.
    for (ZrEntity* h : drill->GetAllEntity()) {
        bool on = false;
        for (ZrEntity* e : copper->GetAllEntity())
            if (e->GetEntityType() == ENTITY_FLASH)
                on = on || static_cast<ZrFlash*>(e)->GetPosition().distanceTo(
                               static_cast<ZrFlash*>(h)->GetPosition()) <= 0.0254;
        stray += !on;
    }
    return stray;
}

}  // namespace

TEST(GerberOpen, MisformattedDrillFileIsReadAgainOntoThePads) {
    // The fixture's drill file declares METRIC, which reads its six-digit
    // coordinates as 3.3 and puts every hole ten times too far out; the
    // copper says 2.4.
    const struct {
        const char* name;
        bool convertPads;
        bool guesser;
        int stray;
    } cases[] = {
        {"repaired", true, true, 0},
        {"no pad conversion, no repair", false, true, 4},
        {"no guesser installed", true, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guesser is set for the whole program, so it has to be taken out before the board
        // opens its files, which is when the repair runs.
        if (!c.guesser) SetDrillFormatGuesser(nullptr);
        Board b;
        b.ws->CloseOldJob();
        b.ws->GerberFileOpen(W(kFixture) + L"/\n", nullptr, nullptr, c.convertPads);
        // Put back straight after the open and before the first ASSERT, so a failing case cannot
        // leave the later tests without it.
        SetDrillFormatGuesser(AutoDrillFormatGuesser());
        ASSERT_NE(b.Work(), nullptr);
        ZrLayerref* drill = LayerByOldName(b.Work(), "BRDA.DRL");
        ZrLayerref* top = LayerByOldName(b.Work(), "BRDA.GTL");
        ASSERT_NE(drill, nullptr);
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(drill->GetAllEntity().size(), 4u);
        // The file has four holes and 4 means that all of them miss: without the repair they lie
        // ten times too far out.
        EXPECT_EQ(StrayHoles(drill, top), c.stray);
        int i = 0, d = 0;
        drill->GetFileFormat()->GetDigtalFormatX(i, d);
        // The stored format has to agree with the positions: 3.3 where the holes stray and 2.4
        // where they were read again.
        EXPECT_EQ(i * 10 + d, c.stray ? 33 : 24);
        EXPECT_EQ(drill->GetFileFormat()->GetUnitType(), ZR_UNIT_MM);
        // The index follows the entities that are there now.
        std::vector<ZrEntity*> found;
        drill->PointSearchEntity(c.stray ? AcGePoint2d(50, 50) : AcGePoint2d(5, 5), 0.01, found);
        EXPECT_EQ(found.size(), 1u);
    }
}

// ---- A worker thread and the view ----

TEST(GerberOpen, WorkerImportLeavesTheViewToTheGuiThread) {
    platform::OsMesaViewHost host(300, 200);
    platform::RecordingTarget target;
    ZrWorkspace* ws = ZrWorkspace::Create();
    ws->SetMsgWindow(&target);
    ws->AttachClientWindow(&host);
    // The size event is sent before the view is read, so that the starting view below belongs to a
    // 300 x 200 window.
    ws->MsgWndProc(host.Resize(300, 200));
    ZrContext* ctx = ws->GetActiveContext();
    ASSERT_NE(ctx, nullptr);
    const BoundBox start = ctx->GetViewMatrix();

    // The picker holds the import open while the user goes on clicking.
    struct Gate : platform::FilePicker {
        std::mutex m;
        std::condition_variable cv;
        bool entered = false;
        bool open = false;
        std::wstring folder;
        bool pick(std::vector<std::wstring>& files) override {
            // Runs on the worker. It reports that the import has begun and then sleeps until the
            // test opens the gate; the wait gives the lock back meanwhile. Both flags are tested
            // as conditions, so a wake-up that comes early or without cause does no harm.
            std::unique_lock<std::mutex> lock(m);
            entered = true;
            cv.notify_all();
            cv.wait(lock, [this] { return open; });
            files = {folder};
            return true;
        }
    } gate;
    gate.folder = W(kFixture) + L"/";
    ZrWorkspace::SetFilePicker(&gate);
    ws->CloseOldJob();
    // Closing the job has sent messages of its own, which must not count in the check for silence
    // further down.
    target.Clear();
    // Starts as true, so the check passes only if the worker has really written its answer.
    bool glOnWorker = true;
    std::thread worker([&] {
        // The empty list makes the open ask the picker, and that is where the worker stops.
        ws->GerberFileOpen(L"", nullptr, nullptr, true);
        // Has to be asked on the worker itself, because a GL context is current for one thread and
        // not for the program.
        glOnWorker = platform::GLContext::Current() != nullptr;
    });
    {
        std::unique_lock<std::mutex> lock(gate.m);
        // Waits until the worker is inside the picker, so that the input below is sure to arrive
        // in the middle of the import.
        gate.cv.wait(lock, [&] { return gate.entered; });
    }
    EXPECT_TRUE(ws->IsImporting());
    // A click, a key, the wheel and a right-button drag. While the import runs none of them may
    // move the view or send a message; that is checked after the worker has ended.
    ws->MyMsgLButtonDown(platform::Point{10, 10});
    ws->MsgWndProc(platform::ViewEvent::Key(platform::vk::kLeft));
    ws->WheelMouseCursor(true);
    ws->MyProcMsgRButtonDown(platform::Point{20, 20});
    ws->MyProcMsgMouseMove(platform::Point{60, 60});
    ws->MyProcMsgRButtonUp(platform::Point{60, 60});
    {
        // The flag changes under the lock, or the worker could test it, miss the notification and
        // then sleep for good.
        std::lock_guard<std::mutex> lock(gate.m);
        gate.open = true;
    }
    gate.cv.notify_all();
    // After the join the test may read what the worker wrote, and nobody is using the gate when
    // the picker is reset.
    worker.join();
    ZrWorkspace::SetFilePicker(nullptr);
    EXPECT_FALSE(glOnWorker);
    const BoundBox same = ctx->GetViewMatrix();
    EXPECT_DOUBLE_EQ(same.minx, start.minx);
    EXPECT_DOUBLE_EQ(same.maxy, start.maxy);
    // The import has finished, yet no message has come and the view is unchanged, because the
    // worker leaves both to the GUI thread.
    EXPECT_TRUE(target.Codes().empty());

    // Runs the work queued for the GUI thread, which includes fitting the view to the new board.
    host.PumpGui();
    ASSERT_NE(ws->GetCurJob()->GetWorkStep(), nullptr);
    BoundBox box = ws->GetCurJob()->GetWorkStep()->GetAllShowLayerBox();
    const BoundBox view = ctx->GetViewMatrix();
    // The fitted view holds the board with its margin.
    EXPECT_LE(view.minx, box.minx);
    EXPECT_GE(view.maxx, box.maxx);
    EXPECT_LE(view.miny, box.miny);
    EXPECT_GE(view.maxy, box.maxy);
    // An upper bound as well, since a view far too large would also hold the board.
    EXPECT_LT(view.maxx - view.minx, 3 * (box.maxx - box.minx));
    ws->SetMsgWindow(nullptr);
    ws->Release();
}

TEST(ZoomHomePicture, FitsTheShownSideWithoutAProfile) {
    platform::OsMesaViewHost host(200, 200);
    ZrWorkspace* ws = ZrWorkspace::Create();
    ws->AttachClientWindow(&host);
    ws->MsgWndProc(host.Resize(200, 200));
    ZrStep* step = ZrStep::Create();
    ws->GetCurJob()->AppendStep(step);
    // Builds a shown layer with one round pad of radius 1 at (x, 50). The symbol goes to the layer
    // as well as to the pad, and Update comes last so that it sees the finished content.
    const auto add = [&](const wchar_t* name, LayerType type, double x) {
        ZrLayer* l = ZrLayer::Create();
        l->SetName(name);
        l->SetLayerType(type);
        ws->GetCurJob()->AppendLayer(l);
        ZrLayerref* r = ZrLayerref::Create();
        r->SetLayer(l);
        step->AppendLayerref(r);
        r->SetShow(true);
        auto* s = ZrSymbolCircle::Create();
        s->SetRadius(1);
        s->SetSymbolIndex(1);
        r->AppendSymbol(s);
        ZrFlash* f = ZrFlash::Create();
        f->SetPosition(AcGePoint2d(x, 50));
        f->SetSymbol(s);
        r->AppendEntity(f);
        r->Update();
    };
    add(L"gtl", LAYER_SIGNAL, 0);
    // The pads lie 100 mm apart, so the middle of the view tells which side was fitted: 0 for the
    // top, 100 for the bottom, and 50 if both had been taken together.
    add(L"gbl", LAYER_SIGNAL, 100);
    ZrContext* ctx = ws->GetActiveContext();
    ctx->SetShowImage(true);
    const BoundBox start = ctx->GetViewMatrix();
    ws->ZoomHome();
    EXPECT_DOUBLE_EQ(ctx->GetViewMatrix().minx, start.minx) << "not zoomable: the view stays";
    ws->SetImageZoomable(true);
    for (bool top : {true, false}) {
        ws->SetImageTopSide(top);
        ws->ZoomHome();
        const BoundBox v = ctx->GetViewMatrix();
        const double centre = (v.minx + v.maxx) / 2;
        EXPECT_NEAR(centre, top ? 0 : 100, 1e-6) << top;
        // The pad is 2 mm wide, so a view under 10 mm cannot also hold the pad of the other side.
        EXPECT_LT(v.maxx - v.minx, 10) << top;
    }
    ws->Release();
}

namespace {

// The layers in step of the job whose layer came from the file, in step order.
std::vector<ZrLayerref*> FromFile(ZrStep* step, const char* file) {
    // A file that was opened and then appended appears twice. The layer from the open comes first
    // and the appended one second, and the test below relies on that order.
    std::vector<ZrLayerref*> out;
    for (ZrLayerref* r : step->GetAllLayerref())
        if (N(r->GetLayer()->GetOldName()) == file) out.push_back(r);
    return out;
}

bool PadsConverted(ZrLayerref* r) {
    ZrVariant v;
    // The presence of the value counts, not what it says. A layer without an attribute object has
    // not been converted, and testing for it first keeps the lookup off a null pointer.
    return r->GetObjectAttribute() && r->GetObjectAttribute()->GetValue("bool_Layerref_Line2Pad", v);
}

}  // namespace

TEST(GerberOpen, PadRecognitionFollowsThePadFlag) {
    for (bool pads : {false, true}) {
        Board b;
        b.ws->GerberFileOpen(W(kFixture) + L"/\n", nullptr, nullptr, pads);
        ASSERT_NE(b.Work(), nullptr);
        // A new set converts the two masks only.
        EXPECT_EQ(PadsConverted(FromFile(b.Work(), "BRDA.GTS").at(0)), pads);
        EXPECT_EQ(PadsConverted(FromFile(b.Work(), "BRDA.GBS").at(0)), pads);
        EXPECT_FALSE(PadsConverted(FromFile(b.Work(), "BRDA.GTL").at(0)));
        EXPECT_FALSE(PadsConverted(FromFile(b.Work(), "BRDA.GBL").at(0)));

        // Appended files convert each side's mask and then its signal layer.
        std::wstring list;
        // One list with both sides, each signal layer ahead of its mask, so the order of
        // conversion cannot simply follow the order of the files.
        for (const char* f : {"BRDA.GTL", "BRDA.GTS", "BRDA.GBL", "BRDA.GBS"}) list += W(kFixture / f) + L"\n";
        b.ws->AppendAnotherJob(list, pads);
        for (const char* f : {"BRDA.GTL", "BRDA.GTS", "BRDA.GBL", "BRDA.GBS"}) {
            const std::vector<ZrLayerref*> refs = FromFile(b.Work(), f);
            ASSERT_EQ(refs.size(), 2u) << f;
            EXPECT_TRUE(refs[1]->GetLayer()->isAppendFile()) << f;
            // The signal layers are converted here too, unlike in the freshly opened set, and with
            // the flag off even the appended masks stay as they were read.
            EXPECT_EQ(PadsConverted(refs[1]), pads) << f;
        }
    }
}
