/*
 * Runs the job readers on folders and archives made for the test, from single profile and header
 * files up to whole jobs. Files are written below a TestJobDir, a reader fills a step, layer ref
 * or job from them, and the result is compared with values worked out by hand. Archives come from
 * the system's tar or from MakeTar, which can also store entries that point outside the target
 * folder. Steps and layer refs created here are released by the test, while jobs are held in a
 * JobPtr. A reader needs SetThisJob before Parse.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "job_test_util.h"
#include "jobarchive/ProfileParser.h"
#include "test_packing.h"

namespace fs = std::filesystem;

// Starts a program found through PATH, waits for it and returns its exit code. The result is 127
// when the program cannot be started and -1 when it did not exit normally, for instance after a
// signal. The first argument is the program itself, so the list must not be empty.
int RunProgram(const std::vector<std::string>& args, const std::string& output) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!output.empty()) {
            // This runs in the child, so the parent's standard output is untouched.
            FILE* f = std::freopen(output.c_str(), "w", stdout);
            (void)f;
        }
        std::vector<char*> argv;
        // execvp takes non-const pointers, hence the cast. They point into args, which stays alive
        // until the call.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// One entry for MakeTar, which picks the kind: a link when a target is set, a folder when the name
// ends in "/", otherwise a regular file.
struct TarEntry {
    std::string name;
    std::string body;
    std::string link;  // a symbolic link to this target when set
    // A negative value means that the size of the body is used.
    la_int64_t declared = -1;

    TarEntry(std::string n, std::string b, std::string l = {}, la_int64_t d = -1)
        : name(std::move(n)), body(std::move(b)), link(std::move(l)), declared(d) {}
};

// Writes a gzip-compressed tar through libarchive. Entry names and link targets are passed on as
// given, so a name such as "../x" can be put into an archive.
void MakeTar(const std::string& path, const std::vector<TarEntry>& entries) {
    struct archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, path.c_str());
    for (const TarEntry& e : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        if (!e.link.empty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.link.c_str());
        } else if (!e.name.empty() && e.name.back() == '/') {
            archive_entry_set_filetype(entry, AE_IFDIR);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size has to be set before the header is written, because the header precedes the
            // data.
            archive_entry_set_size(entry, e.declared >= 0 ? e.declared : la_int64_t(e.body.size()));
        }
        archive_entry_set_perm(entry, 0644);
        archive_write_header(a, entry);
        if (!e.body.empty()) archive_write_data(a, e.body.data(), e.body.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// PCB and TOP differ in case from the folders that WriteSmallJob creates, so a read succeeds only
// if folder names are matched without regard to case.
const char* const kMatrix =
    "STEP {\n COL=1\n NAME=PCB\n}\nSTEP {\n COL=2\n NAME=panel\n}\n"
    "LAYER {\n ROW=1\n CONTEXT=BOARD\n TYPE=SIGNAL\n NAME=TOP\n POLARITY=POSITIVE\n}\n"
    "LAYER {\n ROW=2\n CONTEXT=BOARD\n TYPE=SOLDER_MASK\n NAME=smt\n POLARITY=POSITIVE\n}\n"
    "LAYER {\n ROW=3\n CONTEXT=BOARD\n TYPE=DRILL\n NAME=drill\n POLARITY=NEGATIVE\n}\n";

// A job of two steps and three layers below `prefix`.
void WriteSmallJob(const TestJobDir& dir, const std::string& prefix) {
    // The prefix is put straight in front of the paths, so it must end in "/". The pcb step gets a
    // profile and features for one layer, while panel gets just a header that repeats pcb.
    dir.Write(prefix + "matrix/matrix", kMatrix);
    dir.Write(prefix + "misc/info", "JOB_NAME=small\nUNITS=INCH\n");
    dir.Write(prefix + "steps/pcb/profile", "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\nSE\n");
    dir.Write(prefix + "steps/pcb/layers/top/features", "$0 r10\nP 0.5 0.5 0 P 0 0\nL 0 0 1 0 0 P 0\n");
    dir.Write(prefix + "steps/panel/stephdr", "STEP-REPEAT {\n NAME=pcb\n X=1\n Y=2\n DX=3\n DY=4\n NX=2\n NY=3\n}\n");
}

// Collects the geometry of the profile in the order the step returns it. The tests use these
// pointers before they release the step.
std::vector<ZrGeo*> Profile(ZrStep* step) {
    std::vector<ZrGeo*> out;
    for (ZrGeoShape* s : step->GetAllProfileGeoShape()) out.push_back(s->GetGeoRef());
    return out;
}

TEST(ProfileReader, EdgesContoursAndUnits) {
    struct Case {
        const char* name;
        const char* text;
        int unit;
        int edges;
        int contours;
        double firstLength;
    };
    // A repeated point adds no edge, so the third case keeps one edge of its three OS records. The
    // two contours have three and two edges, and the first is 4 x 25.4 = 101.6 mm long. In the
    // last case "OB 0" opens no contour, so the edge after it is lost and a single contour is
    // counted.
    const Case cases[] = {
        {"inch square", "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\nSE\n", 1, 4, 1, 25.4},
        {"mm square", "UNITS=MM\nS P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\nSE\n", 1, 4, 1, 1.0},
        {"repeated OS adds nothing", "S P 0\nOB 0 0 I\nOS 0 0\nOS 1 0\nOS 1 0\nOE\nSE\n", 1, 1, 1, 25.4},
        {"two contours", "S P 0\nOB 0 0 I\nOS 4 0\nOS 4 4\nOS 0 0\nOE\nOB 1 1 H\nOS 2 1\nOS 1 1\nOE\nSE\n", 1, 5, 2,
         101.6},
        {"short records ignored", "S P 0\nOB 0\nOS 1 0\nOB 0 0 I\nOS 1\nOC 1 0 0\nOS 1 0\nOE\nSE\n", 1, 1, 1, 25.4},
    };
    for (const Case& c : cases) {
        TestJobDir dir;
        const std::string path = dir.Write("profile", c.text);
        ZrStep* step = ZrStep::Create();
        ProfileParser parser(ZrStringToWString(path));
        // Parse starts from this unit; the millimetre case is also given inches here, and its
        // UNITS line must win.
        parser.m_nUnits = c.unit;
        EXPECT_TRUE(parser.Parse(step)) << c.name;
        const std::vector<ZrGeo*> edges = Profile(step);
        EXPECT_EQ(int(edges.size()), c.edges) << c.name;
        EXPECT_EQ(parser.GetContourCount(), c.contours) << c.name;
        // The length is checked for straight edges alone, since the cast would be wrong for an
        // arc.
        if (!edges.empty() && edges[0]->GetGeoType() == GEO_SEG) {
            EXPECT_NEAR(static_cast<ZrGeoSeg*>(edges[0])->GetLength(), c.firstLength, 1e-9) << c.name;
        }
        step->Release();
    }
}

TEST(ProfileReader, FullCircleArc) {
    TestJobDir dir;
    // The start and end are the same point, which the reader must take as a whole circle and not
    // drop as a zero-length edge. The radius is 1 inch, hence 25.4.
    const std::string path = dir.Write("profile", "S P 0\nOB 1 0 I\nOC 1 0 0 0 Y\nOE\nSE\n");
    ZrStep* step = ZrStep::Create();
    ProfileParser parser(ZrStringToWString(path));
    ASSERT_TRUE(parser.Parse(step));
    const std::vector<ZrGeo*> edges = Profile(step);
    ASSERT_EQ(edges.size(), 1u);
    ASSERT_EQ(edges[0]->GetGeoType(), GEO_ARC);
    const auto* arc = static_cast<ZrGeoArc*>(edges[0]);
    EXPECT_TRUE(arc->IsCircle());
    EXPECT_FALSE(arc->IsCCW());
    EXPECT_NEAR(arc->GetRadius(), 25.4, 1e-9);
    step->Release();
}

TEST(StepHeaderReader, RepeatsAndDatum) {
    struct Case {
        const char* name;
        const char* text;
        int unit;
        int repeats;
        double angle;
        bool mirror;
        AcGePoint2d datum;
    };
    // The indented NX line checks that keys inside a block are trimmed, unlike keys outside one.
    const char* const block = "STEP-REPEAT {\nNAME=pcb\nX=1\nY=2\nDX=3\nDY=4\n    NX=2\nNY=3\nANGLE=%s\nMIRROR=%s\n}\n";
    auto make = [&](const char* angle, const char* mirror, const char* tail) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, block, angle, mirror);
        return std::string(buffer) + tail;
    };
    // The cases keep pointers into these strings, so the strings must outlive the loop below.
    const std::string t1 = make("90", "NO", "");
    const std::string t2 = make("90.5", "YES", "X_DATUM=1\nY_DATUM=2\n");
    const std::string t3 = make("0", "NO", " X_DATUM=1\n");
    // Neither block yields a repeat: the first has no X, and the second is not closed before the
    // file ends.
    const std::string t4 = "STEP-REPEAT {\nNAME=pcb\nY=2\n}\nSTEP-REPEAT {\nX=1\n";
    const Case cases[] = {
        {"plain block", t1.c_str(), 1, 1, 90.0, false, {0, 0}},
        {"real angle, mirror, mm datum", t2.c_str(), 2, 1, 90.5, true, {1, 2}},
        {"indented datum key is no datum", t3.c_str(), 1, 1, 0.0, false, {0, 0}},
        {"block without X and unclosed block", t4.c_str(), 1, 0, 0.0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        TestJobDir dir;
        const std::string path = dir.Write("stephdr", c.text);
        ZrStep* step = ZrStep::Create();
        // The flag starts out set, so the test can see that appending a repeat clears it and that
        // a header without a usable block leaves it alone.
        step->SetPcs(true);
        StephdrParser parser(ZrStringToWString(path));
        parser.m_nUnits = c.unit;
        StephdrData data;
        data.step = step;
        ASSERT_TRUE(parser.Parse(data)) << c.name;
        std::vector<ZrRepeat*> reps;
        for (list_head* p = step->GetRepeatHead()->next; p != step->GetRepeatHead(); p = p->next)
            reps.push_back(ZrRepeat::FromLink(p));
        ASSERT_EQ(int(reps.size()), c.repeats) << c.name;
        EXPECT_EQ(step->IsPcs(), c.repeats == 0) << c.name;
        if (!reps.empty()) {
            const double k = UnitFactor(c.unit);
            EXPECT_NEAR(reps[0]->GetPosition().x, 1 * k, 1e-9);
            EXPECT_NEAR(reps[0]->GetPosition().y, 2 * k, 1e-9);
            EXPECT_NEAR(reps[0]->GetOffsetX(), 3 * k, 1e-9);
            EXPECT_NEAR(reps[0]->GetOffsetY(), 4 * k, 1e-9);
            EXPECT_EQ(reps[0]->GetRepeatCntX(), 2);
            EXPECT_EQ(reps[0]->GetRepeatCntY(), 3);
            EXPECT_DOUBLE_EQ(reps[0]->GetAngle(), c.angle) << c.name;
            EXPECT_EQ(reps[0]->GetMirrorY(), c.mirror) << c.name;
            EXPECT_FALSE(reps[0]->GetMirrorX());
            EXPECT_STREQ(reps[0]->GetStepName(), L"pcb");
        }
        // The indented X_DATUM is not recognised, so in that case the datum must remain at 0,0.
        EXPECT_DOUBLE_EQ(step->GetDatumPos().x, c.datum.x) << c.name;
        EXPECT_DOUBLE_EQ(step->GetDatumPos().y, c.datum.y) << c.name;
        step->Release();
    }
    // Inch datum.
    TestJobDir dir;
    ZrStep* step = ZrStep::Create();
    // The parser's unit stays at its default of inches, so 1 and 2 become 25.4 and 50.8.
    StephdrParser parser(ZrStringToWString(dir.Write("stephdr", "X_DATUM=1\nY_DATUM=2\n")));
    StephdrData data;
    data.step = step;
    ASSERT_TRUE(parser.Parse(data));
    EXPECT_NEAR(step->GetDatumPos().x, 25.4, 1e-9);
    EXPECT_NEAR(step->GetDatumPos().y, 50.8, 1e-9);
    step->Release();
}

TEST(JobReader, ArchiveNestingCountersAndFolders) {
    TestJobDir dir;
    WriteSmallJob(dir, "src/job1/odb/");
    // tar does not create the folder of its output file, so it has to exist beforehand.
    fs::create_directories(dir.Path("in"));
    // GNU tar and gzip as an independent producer of the archive.
    ASSERT_EQ(RunProgram({"tar", "-czf", dir.Path("in/job1.tgz"), "-C", dir.Path("src"), "job1"}), 0);
    JobPtr job = NewJob();
    JobArchive reader(ZrStringToWString(dir.Path("in/job1.tgz")), ZrStringToWString(dir.Path("cache")));
    // The first job1 comes from the archive's name, the second from the folder inside it. The
    // reader then goes down to odb, the folder that holds the matrix.
    EXPECT_EQ(ZrWStringToString(reader.GetPath()), dir.Path("cache/job1/job1/odb"));
    EXPECT_EQ(reader.ParseStepSize(), 2);
    reader.SetThisJob(job.get());
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(reader.Parse(done, total)) << reader.GetReason();
    // Five equals the two steps plus the three layers of kMatrix.
    EXPECT_EQ(total.load(), 5);
    EXPECT_EQ(done.load(), 5);
    EXPECT_STREQ(job->GetJobName(), L"small");
    const JobSummary s = Summarise(job.get());
    // Layer names come out in lower case, while step names keep the case of the matrix.
    EXPECT_EQ(s.layers, (std::vector<std::string>{"top", "smt", "drill"}));
    EXPECT_EQ(s.steps, (std::vector<std::string>{"PCB", "panel"}));
    // The step folder "pcb" is found for NAME=PCB; the layer folder "top" for TOP.
    EXPECT_EQ(s.counts.at("PCB/top"), (std::vector<int>{1, 0, 1, 0, 0}));
    // The square profile has four edges, each summarised by five numbers.
    EXPECT_EQ(s.profiles.at("PCB").size(), 4u * 5u);
    EXPECT_EQ(s.repeats.at("panel").size(), 8u);
    EXPECT_TRUE(job->GetLayers()[2]->IsNegtive());
    EXPECT_EQ(job->GetLayers()[1]->GetLayerType(), LAYER_SOLDER_MASK);

    // A plain tar (no gzip) reads the same.
    ASSERT_EQ(RunProgram({"tar", "-cf", dir.Path("in/plain.tgz"), "-C", dir.Path("src"), "job1"}), 0);
    bool ok = false;
    JobPtr plain = ReadJob(dir.Path("in/plain.tgz"), dir.Path("cache"), &ok);
    EXPECT_TRUE(ok);
    // The file is named .tgz but is not gzipped, so the content and not the name must decide how
    // it is unpacked.
    EXPECT_EQ(Summarise(plain.get()).counts, s.counts);
}

TEST(JobReader, FiltersAndRefusedInputs) {
    TestJobDir dir;
    WriteSmallJob(dir, "job/");
    struct Case {
        const char* name;
        std::vector<std::wstring> skip, only;
        const char* regex;
        std::vector<std::string> steps;
        std::size_t layers;
    };
    // Step lists are compared with the lower-cased step name, so L"pcb" selects PCB and L"PCB"
    // selects nothing. A step in both lists is skipped. The layer pattern has to match the whole
    // name: "t.p|drill" keeps top and drill and leaves out smt.
    const Case cases[] = {
        {"only pcb matches PCB", {}, {L"pcb"}, nullptr, {"PCB"}, 3},
        {"only PCB matches nothing", {}, {L"PCB"}, nullptr, {}, 3},
        {"in both lists is skipped", {L"pcb"}, {L"pcb"}, nullptr, {}, 3},
        {"skip panel", {L"panel"}, {}, nullptr, {"PCB"}, 3},
        {"layer regex as a whole", {}, {}, "t.p|drill", {"PCB", "panel"}, 2},
    };
    for (const Case& c : cases) {
        JobPtr job = NewJob();
        JobArchive reader(ZrStringToWString(dir.Path("job")), ZrStringToWString(dir.Path("work")));
        reader.SetThisJob(job.get());
        reader.SetUnParseStep(c.skip);
        reader.SetOnlyParseStep(c.only);
        if (c.regex) reader.SetLayerNameRegex(std::regex(c.regex));
        std::atomic<int> done{0}, total{0};
        // Filtering out all steps still counts as success, and the progress counter below reaches
        // 5 although some items were skipped.
        EXPECT_TRUE(reader.Parse(done, total)) << c.name;
        EXPECT_EQ(done.load(), 5) << c.name;
        const JobSummary s = Summarise(job.get());
        EXPECT_EQ(s.steps, c.steps) << c.name;
        EXPECT_EQ(s.layers.size(), c.layers) << c.name;
        for (ZrStep* step : job->GetSteps()) {
            // A step gets a ref for a kept layer even when it has no folder for it, as panel has
            // none.
            EXPECT_EQ(step->GetAllLayerref().size(), c.layers) << c.name;
        }
    }

    // Layers without steps: false, the layers stay.
    dir.Write("nosteps/matrix/matrix", "LAYER {\n NAME=a\n}\n");
    // The flag starts as true, so the check below fails if the read does not report its result.
    bool ok = true;
    JobPtr job = ReadJob(dir.Path("nosteps"), dir.Path("work"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(job->GetLayers().size(), 1u);

    // Unsafe matrix names and inputs that are no job.
    dir.Write("evil/matrix/matrix", "STEP {\n NAME=../../x\n}\nLAYER {\n NAME=a\n}\n");
    dir.Write("evil2/matrix/matrix", "STEP {\n NAME=pcb\n}\nLAYER {\n NAME=../../steps/pcb\n}\n");
    dir.Write("x.zip", "PK");
    fs::copy(dir.Path("x.zip"), dir.Path("upper.TGZ"));
    for (const char* input : {"evil", "evil2", "x.zip", "upper.TGZ"}) {
        std::string reason;
        JobArchive reader(ZrStringToWString(dir.Path(input)), ZrStringToWString(dir.Path("work")));
        // Both evil folders have a readable matrix with one step, so the step count is 1 even
        // though the names in it are refused later. The other two inputs give no matrix and count
        // 0.
        EXPECT_EQ(reader.ParseStepSize(), std::string(input).rfind("evil", 0) == 0 ? 1 : 0) << input;
        JobPtr j = ReadJob(dir.Path(input), dir.Path("work"), &ok, &reason);
        EXPECT_FALSE(ok) << input;
        EXPECT_FALSE(reason.empty()) << input;
        // A refused name must leave the job without steps, including in evil2, where the step's
        // own name is fine and the layer's is not.
        EXPECT_TRUE(j->GetSteps().empty()) << input;
    }
}

TEST(JobReader, CompressedFeaturesAndDeleteFlag) {
    TestJobDir dir;
    WriteSmallJob(dir, "job/");
    // Both files: the compressed one is read, both stay.
    dir.Write("job/steps/pcb/layers/smt/features", "$0 r10\nP 0 0 0 P 0 0\n");
    // The packed file has three pads and the plain one has one, so a count of 3 shows that the
    // packed file was used.
    dir.Write("job/steps/pcb/layers/smt/features.Z",
              PackText("$0 r10\nP 0 0 0 P 0 0\nP 1 0 0 P 0 0\nP 2 0 0 P 0 0\n", PackKind::kCompress));
    JobPtr job = NewJob();
    {
        // The inner scope destroys the reader before the checks, so anything its destructor might
        // delete is covered too.
        JobArchive reader(ZrStringToWString(dir.Path("job")), ZrStringToWString(dir.Path("work")));
        reader.SetThisJob(job.get());
        reader.SetDeleteFile(true);
        std::atomic<int> done{0}, total{0};
        ASSERT_TRUE(reader.Parse(done, total));
    }
    const JobSummary s = Summarise(job.get());
    EXPECT_EQ(s.counts.at("PCB/smt")[2], 3);
    // A layer with neither file: an empty layer ref, still there.
    EXPECT_EQ(s.counts.at("PCB/drill"), (std::vector<int>(5, 0)));
    EXPECT_TRUE(fs::exists(dir.Path("job/steps/pcb/layers/smt/features")));
    EXPECT_TRUE(fs::exists(dir.Path("job/steps/pcb/layers/smt/features.Z")));
    // The delete flag never removes a folder given as input.
    EXPECT_TRUE(fs::exists(dir.Path("job/matrix/matrix")));

    // It removes what the reader unpacked.
    ASSERT_EQ(RunProgram({"tar", "-czf", dir.Path("j.tgz"), "-C", dir.Path(""), "job"}), 0);
    JobPtr again = NewJob();
    JobArchive reader(ZrStringToWString(dir.Path("j.tgz")), ZrStringToWString(dir.Path("work")));
    reader.SetThisJob(again.get());
    reader.SetDeleteFile(true);
    std::atomic<int> done{0}, total{0};
    ASSERT_TRUE(reader.Parse(done, total));
    // This reader is still alive here, so the unpacked folder must be gone by the time Parse
    // returns. The work folder around it stays.
    EXPECT_FALSE(fs::exists(dir.Path("work/j")));
    EXPECT_TRUE(fs::exists(dir.Path("work")));

    // A features file that cannot be read fails the read with a reason.
    dir.Write("bad/matrix/matrix", "STEP {\n NAME=pcb\n}\nLAYER {\n NAME=a\n}\n");
    // The text cannot be expanded, and this must fail the whole read instead of giving an empty
    // layer.
    dir.Write("bad/steps/pcb/layers/a/features.Z", "not compressed");
    bool ok = true;
    std::string reason;
    ReadJob(dir.Path("bad"), dir.Path("work"), &ok, &reason);
    EXPECT_FALSE(ok);
    EXPECT_NE(reason.find("features"), std::string::npos);
}

TEST(JobReader, HostileArchivesTouchNothingOutside) {
    struct Case {
        const char* name;
        std::vector<TarEntry> entries;
        ExtractLimits limits;
    };
    ExtractLimits small;
    // The base job already has two entries, so the one added by the case exceeds this limit.
    small.maxEntries = 2;
    ExtractLimits tiny;
    // The 200 bytes of the added file exceed this limit on their own.
    tiny.maxTotalBytes = 100;
    const std::vector<TarEntry> job = {{"j/matrix/matrix", "STEP {\n NAME=pcb\n}\n"}, {"j/steps/", ""}};
    // Where an absolute entry would land: a folder of the test's own.
    const platform::testing::TestTempDir outside("pellora_abs");
    const std::string absolute = outside.Path("x");
    // Works on a copy, so an entry added for one case does not show up in the next.
    auto with = [&](TarEntry extra) {
        std::vector<TarEntry> v = job;
        v.push_back(extra);
        return v;
    };
    // If the archive is unpacked into work/in, "../x" and "j/../../x" both lead to work/x. The
    // link j/l leads to work, so writing j/l/x through it would reach the same place.
    const Case cases[] = {
        {"dot-dot entry", with({"../x", "owned"}), ExtractLimits()},
        {"nested dot-dot entry", with({"j/../../x", "owned"}), ExtractLimits()},
        {"absolute entry", with({absolute, "owned"}), ExtractLimits()},
        {"outward symlink", with({"j/out", "", "../../"}), ExtractLimits()},
        {"write through a link", {{"j/l", "", "../.."}, {"j/l/x", "owned"}}, ExtractLimits()},
        {"too many entries", with({"j/a", "a"}), small},
        {"huge declared size", with({"j/big", std::string(200, 'x')}), tiny},
    };
    for (const Case& c : cases) {
        TestJobDir dir;
        MakeTar(dir.Path("in.tgz"), c.entries);
        fs::create_directories(dir.Path("work"));
        JobArchive reader(ZrStringToWString(dir.Path("in.tgz")), ZrStringToWString(dir.Path("work")), c.limits);
        // Unpacking happens while the reader is constructed, so the refusal and its reason are
        // visible before Parse.
        EXPECT_FALSE(reader.IsUsable()) << c.name << " " << reader.GetReason();
        EXPECT_FALSE(reader.GetReason().empty()) << c.name;
        // The places where the stray file could land are checked one by one: beside the work
        // folder, inside it and at the absolute path.
        EXPECT_FALSE(fs::exists(dir.Path("x"))) << c.name;
        EXPECT_FALSE(fs::exists(dir.Path("work/x"))) << c.name;
        EXPECT_FALSE(fs::exists(absolute)) << c.name;
        std::atomic<int> done{0}, total{0};
        JobPtr j = NewJob();
        reader.SetThisJob(j.get());
        // After a refused archive, Parse must fail even with a job set, instead of reading what
        // may have been unpacked so far.
        EXPECT_FALSE(reader.Parse(done, total)) << c.name;
    }
}

TEST(EdaData, EveryPackageInTheFileUnits) {
    struct Case {
        const char* text;
        std::size_t segments;
        double minx, miny, maxx, maxy;
    };
    // A file without a UNITS line is read in inches: -0.03 x 25.4 = -0.762 and 0.015 x 25.4 =
    // 0.381. A complete PKG record gives the four sides of its box; a short one adds nothing, yet
    // the parse still succeeds.
    const Case cases[] = {
        {"# c\nPKG 0603 0.05 -0.03 -0.015 0.03 0.015\n", 4, -0.762, -0.381, 0.762, 0.381},
        {"PKG 0402 0.04 -0.02 -0.01 0.02 0.01\nPKG 0603 0.05 -0.03 -0.015 0.03 0.015\n", 8, -0.762, -0.381, 0.762,
         0.381},
        {"UNITS=MM\nPKG 0402 1 -1 -0.5 1 0.5\n", 4, -1, -0.5, 1, 0.5},
        {"PKG short\n", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TestJobDir dir;
        const std::string path = dir.Write("data", c.text);
        ZrLayerref* ref = ZrLayerref::Create();
        JobArchive reader(L"", ZrStringToWString(dir.Path("work")));
        ASSERT_TRUE(reader.ParseEdaData(ZrStringToWString(path), ref));
        std::vector<ZrSeg*> segs;
        for (list_head* p = ref->GetEntityHead()->next; p != ref->GetEntityHead(); p = p->next)
            segs.push_back(static_cast<ZrSeg*>(ZrObject::FromLink(p)));
        ASSERT_EQ(segs.size(), c.segments) << c.text;
        if (!segs.empty()) {
            // The last package owns the final four segments. The first of them starts at the
            // minimum corner and the second ends at the maximum corner, so these two are enough to
            // check the box.
            const std::size_t last = segs.size() - 4;
            EXPECT_NEAR(segs[last]->GetStartPoint().x, c.minx, 1e-9);
            EXPECT_NEAR(segs[last]->GetStartPoint().y, c.miny, 1e-9);
            EXPECT_NEAR(segs[last + 1]->GetEndPoint().x, c.maxx, 1e-9);
            EXPECT_NEAR(segs[last + 1]->GetEndPoint().y, c.maxy, 1e-9);
        }
        ref->Release();
    }
}

}  // namespace
