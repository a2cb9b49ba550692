/*
 * Tests the ODBPacker by building jobs in memory, or reading small job trees, and packing them
 * into a .tgz archive. Small helpers add layers, steps, refs and entities to a job; Pack writes
 * the archive, and the tests then either unpack it with tar to look at the text files or read it
 * back with ReadBack and compare the two jobs. Jobs hold lengths in millimetres while the written
 * records expected here are in inches, so many inputs are multiples of 25.4. The last test reads
 * existing jobs without packing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "boardkit/camio/IPCParseDevice.h"
#include "boardkit/model/BoardNet.h"
#include "boardkit/model/ZrEntity.h"
#include "boardkit/model/ZrSymbolCircle.h"
#include "boardkit/model/ZrSymbolDiy.h"
#include "boardkit/shapes/ZrGeoLoop.h"
#include "boardkit/shapes/ZrGeoSurface.h"
#include "job_test_util.h"
#include "jobarchive/ODBPacker.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the "\r\n" line ends that Lines and the matrix checks look for. A file that
// can't be opened gives an empty string, so its absence shows up as a failed content or line count
// check.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The radius is in mm, while a round symbol is named by its diameter in mils: 0.127 mm gives a
// diameter of 0.254 mm, or 10 mils, written as "r10".
ZrSymbolCircle* Round(double radius) {
    ZrSymbolCircle* c = ZrSymbolCircle::Create();
    c->SetRadius(radius);
    return c;
}

ZrLayer* AddLayer(ZrJob* job, const wchar_t* name, LayerType type = LAYER_SIGNAL) {
    ZrLayer* layer = ZrLayer::Create();
    layer->SetName(name);
    layer->SetLayerType(type);
    job->AppendLayer(layer);
    return layer;
}

// The layer may be null, which gives a ref that belongs to no layer.
ZrLayerref* AddRef(ZrStep* step, ZrLayer* layer) {
    ZrLayerref* ref = ZrLayerref::Create();
    ref->SetLayer(layer);
    step->AppendLayerref(ref);
    return ref;
}

ZrSeg* AddLine(ZrLayerref* ref, ZrSymbol* sym, AcGePoint2d a, AcGePoint2d b) {
    ZrSeg* seg = ZrSeg::Create();
    seg->SetStartPoint(a);
    seg->SetEndPoint(b);
    seg->SetSymbol(sym);
    seg->SetPositive(true);
    ref->AppendEntity(seg);
    return seg;
}

// Takes degrees and stores radians. The symbol is not entered in the ref's own symbol list; tests
// that want it there call AppendSymbol themselves.
ZrFlash* AddPad(ZrLayerref* ref, ZrSymbol* sym, AcGePoint2d at, double degrees, bool positive = true) {
    ZrFlash* pad = ZrFlash::Create();
    pad->SetPosition(at);
    pad->SetSymbol(sym);
    pad->SetAngle(degrees * 3.14159265358979323846 / 180.0);
    pad->SetPositive(positive);
    ref->AppendEntity(pad);
    return pad;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // A final "\r\n" adds no empty last entry, but blank lines inside the text are kept:
    // "a\r\n\r\nb" gives "a", "" and "b". The line counts and fixed indexes used in the tests rest
    // on this.
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Appends a step named `step` to the job and returns it.
ZrStep* AddStep(ZrJob* job, const wchar_t* step) {
    ZrStep* s = ZrStep::Create();
    s->SetStepName(step);
    job->AppendStep(s);
    return s;
}

JobPtr NamedJob(const wchar_t* name) {
    JobPtr job = NewJob();
    job->SetJobName(name);
    return job;
}

// A custom symbol of one surface with the contour.
ZrSymbolDiy* Custom(const wchar_t* name, ZrGeoLoop* contour) {
    ZrSymbolDiy* diy = ZrSymbolDiy::Create();
    diy->SetName(name);
    ZrGeoSurface* gs = ZrGeoSurface::Create();
    gs->AppendLoop(contour);
    diy->AppendSurface(gs);
    return diy;
}

// Packs the job into the work folder with the fonts of `programFolder`;
// the archive path, or "" (a failure added) when it failed.
std::string Pack(ZrJob* job, const std::string& work, const std::string& programFolder) {
    ODBPacker packer(ZrStringToWString(work));
    packer.SetProgramFolder(programFolder);
    const PackStatus status = packer.PackageAllInfo(job);
    // ADD_FAILURE is used because an ASSERT can't leave a function that returns a value. Callers
    // check for the empty path and stop there.
    if (status != PACK_OK) {
        ADD_FAILURE() << "packing failed (" << status << "): " << packer.GetReason();
        return std::string();
    }
    return ZrWStringToString(packer.GetArchivePath());
}

// Reads an archive back below `work`; a failure is added when it fails.
JobPtr ReadBack(const std::string& archive, const std::string& work) {
    bool ok = false;
    std::string reason;
    JobPtr back = ReadJob(archive, work, &ok, &reason);
    // The job is handed back after a failure too, so a caller may use it without a null check, and
    // the test reports the reason along with its own mismatches.
    if (!ok) ADD_FAILURE() << "reading " << archive << " back failed: " << reason;
    return back;
}

// Unpacks an archive with GNU tar into `folder`.
bool Untar(const std::string& archive, const std::string& folder) {
    // tar's -C needs a folder that exists already.
    fs::create_directories(folder);
    return RunProgram({"tar", "-xzf", archive, "-C", folder}) == 0;
}

// Program folder for the tests that pack with real fonts; the others name a folder "nofonts" that
// they never create.
const std::string kResources = std::string(PELLORA_SOURCE_DIR) + "/resources";

// Checks single records by calling the packer's record writers directly. No archive is made, which
// is why the work folder need not exist.
TEST(FeatureWriter, RecordsAndOrientations) {
    ODBPacker packer(L"/nonexistent");
    ZrSymbolCircle* sym = Round(0.127);
    struct PadCase {
        double degrees;
        const char* tail;
    };
    // Each tail is symbol number, polarity, a 0 and the orientation. Codes 0 to 3 are quarter
    // turns and 8 is followed by an angle. The record turns the opposite way to the job: 90
    // degrees becomes 270, code 3, and 45 becomes 360 - 45 = 315. 360 has to fold back to code 0.
    const PadCase pads[] = {{0, "0 P 0 0"},   {90, "0 P 0 3"},  {45, "0 P 0 8 315.000000"}, {-90, "0 P 0 1"},
                            {270, "0 P 0 1"}, {360, "0 P 0 0"}, {30, "0 P 0 8 330.000000"}};
    for (const PadCase& c : pads) {
        ZrFlash* pad = ZrFlash::Create();
        pad->SetSymbol(Round(0.1));  // not in the table: number 0
        pad->SetPosition(AcGePoint2d(25.4, 0));
        pad->SetAngle(c.degrees * 3.14159265358979323846 / 180.0);
        pad->SetPositive(true);
        EXPECT_EQ(packer.ChangeODBLineFor(pad), std::string("P 1.000000000 0.000000000 ") + c.tail) << c.degrees;
        // The symbol is fetched while the pad still exists, since the pad can't be asked for it
        // after its Release().
        ZrSymbol* s = pad->GetSymbol();
        pad->Release();
        s->Release();
    }
    // This line has no symbol at all and is still expected to be written with symbol number 0. Its
    // ends at 25.4 and 50.8 mm become 1 and 2 inches.
    ZrSeg* seg = ZrSeg::Create();
    seg->SetStartPoint(AcGePoint2d(25.4, 0));
    seg->SetEndPoint(AcGePoint2d(50.8, 0));
    seg->SetPositive(true);
    EXPECT_EQ(packer.ChangeODBLineFor(seg), "L 1.000000000 0.000000000 2.000000000 0.000000000 0 P 0");
    seg->Release();
    sym->Release();

    // Contours: a full circle, a contour closing with an arc, coincident vertices.
    struct LoopCase {
        const char* name;
        std::vector<std::vector<double>> vertices;  // x, y[, cx, cy, ccw]
        std::vector<std::string> lines;
    };
    // An arc vertex describes the edge that arrives at it. In "closing arc" the first vertex
    // carries the arc, so the line to (0, 2) is written first and the arc back to (0, 0) around
    // (0, 1) last. Counter-clockwise gives N and clockwise Y. In "coincident" the repeated point
    // yields no OS record, and the way back to the start is written out.
    const LoopCase loops[] = {
        {"full circle",
         {{25.4, 0, 0, 0, 1}},
         {"OB 1.000000000 0.000000000 I", "OC 1.000000000 0.000000000 0.000000000 0.000000000 N", "OE"}},
        {"closing arc",
         {{0, 0, 0, 25.4, 0}, {0, 50.8}},
         {"OB 0.000000000 0.000000000 I", "OS 0.000000000 2.000000000", "OC 0.000000000 0.000000000 0.000000000 1.000000000 Y", "OE"}},
        {"coincident",
         {{0, 0}, {25.4, 0}, {25.4, 0}, {25.4, 25.4}},
         {"OB 0.000000000 0.000000000 I", "OS 1.000000000 0.000000000", "OS 1.000000000 1.000000000", "OS 0.000000000 0.000000000", "OE"}},
    };
    for (const LoopCase& c : loops) {
        ZrGeoLoop* loop = ZrGeoLoop::Create();
        for (const auto& v : c.vertices) {
            // Five numbers make an arc vertex and two a straight one.
            if (v.size() == 5)
                loop->AppendArcVertex(AcGePoint2d(v[0], v[1]), AcGePoint2d(v[2], v[3]), v[4] != 0);
            else
                loop->AppendVertex(AcGePoint2d(v[0], v[1]));
        }
        EXPECT_EQ(Lines(packer.ChangeODBLineFor(loop, true)), c.lines) << c.name;
        loop->Release();
    }

    // Texts: mirror and angle codes.
    struct TextCase {
        double degrees;
        bool mirror;
        const char* code;
    };
    // Mirroring adds 4 to the quarter turn, so 90 degrees mirrored is 1 + 4 = 5, and other
    // mirrored angles use 9 with the angle behind it. Unlike a pad's, a text's angle keeps its
    // sense: -90 is 270 and gives code 3, where the pad above gave 1.
    for (const TextCase& c : {TextCase{90, true, " 5 "}, TextCase{30, true, " 9 30.000000 "}, TextCase{0, false, " 0 "},
                              TextCase{-90, false, " 3 "}}) {
        ZrText* t = ZrText::Create();
        t->SetFont("standard");
        t->SetText("a b");
        t->SetPositive(false);
        t->SetAngle(c.degrees * 3.14159265358979323846 / 180.0);
        t->SetXMirror(c.mirror);
        const std::string record = packer.ChangeODBLineFor(t);
        // rfind with position 0 only matches at the start of the record. The N stands for the
        // negative polarity set above.
        EXPECT_EQ(record.rfind("T 0.000000000 0.000000000 standard N", 0), 0u) << record;
        EXPECT_NE(record.find(std::string("N") + c.code), std::string::npos) << record;
        EXPECT_NE(record.find("'a b'"), std::string::npos);
        t->Release();
    }
}

// Packs one job full of awkward cases and looks at the folder tree, the names and the text files
// that come out of it.
TEST(Packer, TreeNamesAndArchive) {
    TestJobDir dir;
    JobPtr job = NewJob();
    job->SetJobName(L"");
    // Both names come down to "toplayer" once the blank is dropped and the case lowered, so the
    // second is expected as "toplayer_2", in the matrix as well as in the folder names.
    ZrLayer* a = AddLayer(job.get(), L"Top Layer");
    ZrLayer* b = AddLayer(job.get(), L"TOP LAYER");
    AddLayer(job.get(), L"unused", LAYER_MASK);
    // This step never gets a name and is expected in the tree as "orig".
    ZrStep* unnamed = ZrStep::Create();
    job->AppendStep(unnamed);
    ZrStep* pcb = ZrStep::Create();
    pcb->SetStepName(L"PCB");
    job->AppendStep(pcb);
    ZrLayerref* ra = AddRef(pcb, a);
    ZrLayerref* rb = AddRef(pcb, b);
    AddRef(pcb, nullptr);  // a netlist layer without layer
    ZrSymbolCircle* r10 = Round(0.127);
    // Only the first ref lists the symbol. The second uses it without listing it, and its features
    // file must still get a table entry for it.
    ra->AppendSymbol(r10);
    AddLine(ra, r10, AcGePoint2d(25.4, 0), AcGePoint2d(50.8, 0));
    AddPad(rb, r10, AcGePoint2d(0.1, 0), 0, false);
    // With tmp0 and tmp1 taken, the packer has to pick tmp2 for its temporary tree. It removes
    // that folder when done and leaves the two older ones alone.
    fs::create_directories(dir.Path("work/tmp0"));
    fs::create_directories(dir.Path("work/tmp1"));

    // The slash at the end must not show up twice in the paths compared below.
    ODBPacker packer(ZrStringToWString(dir.Path("work") + "/"));
    packer.SetProgramFolder(dir.Path("nofonts"));
    ASSERT_EQ(packer.PackageAllInfo(job.get()), PACK_OK) << packer.GetReason();
    EXPECT_EQ(ZrWStringToString(packer.GetTmpDir()), dir.Path("work/tmp2"));
    EXPECT_FALSE(fs::exists(dir.Path("work/tmp2")));
    EXPECT_TRUE(fs::exists(dir.Path("work/tmp0")));
    ASSERT_EQ(ZrWStringToString(packer.GetArchivePath()), dir.Path("work/job.tgz"));

    // GNU tar lists and unpacks it.
    const std::string listing = dir.Path("listing");
    ASSERT_EQ(RunProgram({"tar", "-tzvf", dir.Path("work/job.tgz")}, listing), 0);
    const std::string list = Slurp(listing);
    // tar lists a folder with a slash at its end, so this also proves that folders with nothing in
    // them, such as symbols here, get entries of their own.
    for (const char* folder : {"input", "output", "ext", "flows", "forms", "stackups", "wheels", "whltemps", "symbols"})
        EXPECT_NE(list.find(std::string("job/") + folder + "/"), std::string::npos) << folder;
    EXPECT_EQ(list.find("job/fonts"), std::string::npos);
    ASSERT_TRUE(Untar(dir.Path("work/job.tgz"), dir.Path("x")));
    const fs::path root = dir.Path("x/job");

    const std::string matrix = Slurp(root / "matrix/matrix");
    EXPECT_NE(matrix.find("    NAME=orig\r\n"), std::string::npos);
    EXPECT_NE(matrix.find("    NAME=pcb\r\n"), std::string::npos);
    EXPECT_NE(matrix.find("    NAME=toplayer\r\n"), std::string::npos);
    EXPECT_NE(matrix.find("    NAME=toplayer_2\r\n"), std::string::npos);
    EXPECT_NE(matrix.find("    CONTEXT=MISC\r\n    TYPE=MASK"), std::string::npos);
    // A step with no content still gets its profile, its header and a layers folder.
    EXPECT_EQ(Lines(Slurp(root / "steps/orig/profile")).size(), 4u);
    EXPECT_EQ(Lines(Slurp(root / "steps/orig/stephdr")).size(), 13u);
    EXPECT_TRUE(fs::exists(root / "steps/orig/layers"));
    // The layer no step refers to stays a row of the matrix but has no folder below the step.
    EXPECT_FALSE(fs::exists(root / "steps/pcb/layers/unused"));
    const std::vector<std::string> top = Lines(Slurp(root / "steps/pcb/layers/toplayer/features"));
    // Nine lines are the seven of the empty skeleton, one symbol entry and one feature. The symbol
    // follows the first three comment lines, at index 3, and the feature comes last, at index 8.
    ASSERT_EQ(top.size(), 9u);
    EXPECT_EQ(top[3], "$0 r10");
    EXPECT_EQ(top[8], "L 1.000000000 0.000000000 2.000000000 0.000000000 0 P 0");
    const std::vector<std::string> second = Lines(Slurp(root / "steps/pcb/layers/toplayer_2/features"));
    ASSERT_EQ(second.size(), 9u);
    EXPECT_EQ(second[3], "$0 r10");  // missing from the layer's list: its own entry
    // 0.1 mm / 25.4 = 0.003937008 inches; the N comes from the pad being added as negative.
    EXPECT_EQ(second[8], "P 0.003937008 0.000000000 0 N 0 0");
    EXPECT_EQ(Slurp(root / "misc/info").rfind("JOB_NAME=job\r\n", 0), 0u);

    // Empty layer ref: the seven-line skeleton.
    ODBPacker other(ZrStringToWString(dir.Path("w2")));
    ZrLayerref* empty = ZrLayerref::Create();
    // The features writer is called on its own here, with no PackageAllInfo before it.
    ASSERT_TRUE(other.AddFileInLayerFeature(empty, dir.Path("empty")));
    EXPECT_EQ(Slurp(dir.Path("empty")), "#\r\n#Feature symbol names\r\n#\r\n\r\n#\r\n#Feature features\r\n#\r\n");
    empty->Release();
}

// Uses names with path steps, quotes and slashes for the job, the step and the layer at once, and
// checks that nothing is written outside the work folder.
TEST(Packer, HostileNamesStayInside) {
    for (const wchar_t* name : {L"../../x", L"a\"; rm -rf x; \"", L"..", L"/abs/path"}) {
        TestJobDir dir;
        SCOPED_TRACE(ZrWStringToString(name));
        JobPtr job = NamedJob(name);
        AddRef(AddStep(job.get(), name), AddLayer(job.get(), name));
        // The work folder lies two levels down so that a path like "../../x" taken from it would
        // still end below the root, where the walk over all files finds it.
        fs::create_directories(dir.Path("a/b/work"));
        const std::string archive = Pack(job.get(), dir.Path("a/b/work"), dir.Path("nofonts"));
        std::vector<std::string> found;
        // The walk comes before ReadBack, which is given the same work folder and could add files
        // to it. The count of four also shows that the temporary folder is gone.
        for (const auto& e : fs::recursive_directory_iterator(dir.Root())) found.push_back(e.path().string());
        ASSERT_EQ(found.size(), 4u);  // a, a/b, a/b/work and the archive
        EXPECT_EQ(ReadBack(archive, dir.Path("a/b/work"))->GetSteps().size(), 1u);
    }
}

// Sends one job with most kinds of content through an archive and compares summaries: lines, an
// arc, pads, a surface, an outline with a hole, a repeat and a custom symbol.
TEST(Packer, RoundTripKeepsTheSummary) {
    TestJobDir dir;
    JobPtr job = NamedJob(L"Round Trip");
    ZrLayer* top = AddLayer(job.get(), L"top");
    ZrLayer* mask = AddLayer(job.get(), L"smt", LAYER_SOLDER_MASK);
    ZrStep* step = AddStep(job.get(), L"pcb");
    ZrStep* panel = AddStep(job.get(), L"panel");
    // Outline with a cut-out: two contours.
    const double s = 100.0;
    step->AppendToProfile(new ZrGeoSeg(AcGePoint2d(0, 0), AcGePoint2d(s, 0)));
    step->AppendToProfile(new ZrGeoSeg(AcGePoint2d(s, 0), AcGePoint2d(s, s)));
    // A half circle from (100, 100) counter-clockwise around (50, 100) to (0, 100), which bulges
    // up to y = 150.
    step->AppendToProfile(new ZrGeoArc(AcGePoint2d(s, s), AcGePoint2d(0, s), AcGePoint2d(s / 2, s), true));
    step->AppendToProfile(new ZrGeoSeg(AcGePoint2d(0, s), AcGePoint2d(0, 0)));
    // This edge doesn't start where the one before ended, and that gap is what separates the
    // second contour from the first.
    step->AppendToProfile(new ZrGeoSeg(AcGePoint2d(10, 10), AcGePoint2d(20, 10)));
    step->AppendToProfile(new ZrGeoSeg(AcGePoint2d(20, 10), AcGePoint2d(10, 20)));
    step->AppendToProfile(new ZrGeoSeg(AcGePoint2d(10, 20), AcGePoint2d(10, 10)));
    ZrRepeat* rep = ZrRepeat::Create();
    rep->SetStepName(L"pcb");
    // The values for x and y differ throughout, so a swapped pair would fail the comparison.
    rep->SetPosition(AcGePoint2d(3.3, 4.4));
    rep->SetOffsetX(120);
    rep->SetOffsetY(130.5);
    rep->SetRepeatCntX(2);
    rep->SetRepeatCntY(3);
    rep->SetAngle(90.5);
    rep->SetBMirrorY(true);
    panel->AppendRepeat(rep);
    ZrLayerref* ref = AddRef(step, top);
    ZrSymbolCircle* r = Round(0.2);
    ref->AppendSymbol(r);
    AddLine(ref, r, AcGePoint2d(1.234567, 2), AcGePoint2d(3, 4.5));
    AddPad(ref, r, AcGePoint2d(5, 6), 45);
    ZrArc* arc = ZrArc::Create();
    arc->SetStartPoint(AcGePoint2d(10, 0));
    arc->SetEndPoint(AcGePoint2d(0, 10));
    arc->SetCenterPoint(AcGePoint2d(0, 0));
    arc->SetCCW(true);
    arc->SetSymbol(r);
    arc->SetPositive(true);
    ref->AppendEntity(arc);
    // A custom symbol whose name has a blank, used on the mask layer.
    ZrLayerref* mref = AddRef(step, mask);
    // 1.27 by 0.508 mm is 0.05 by 0.02 inches. The box of the pad read back is checked against
    // these two sizes.
    ZrSymbolDiy* diy = Custom(L"circle.diy 0.05x0.02", RectangleToLoop(AcGePoint2d(0, 0), 1.27, 0.508, true));
    mref->AppendSymbol(diy);
    AddPad(mref, diy, AcGePoint2d(7, 8), 0);
    ZrSurface* surface = ZrSurface::Create();
    surface->AppendLoop(CircleToLoop(AcGePoint2d(20, 20), 2, true));
    surface->SetPositive(true);
    mref->AppendEntity(surface);
    ref->Update();
    mref->Update();
    // These refs hold no entities. They make the summary carry "panel/top" and "panel/smt" with
    // zero counts, which have to come back as well.
    AddRef(panel, top);
    AddRef(panel, mask);

    const std::string archive = Pack(job.get(), dir.Path("work"), kResources);
    ASSERT_FALSE(archive.empty());
    JobPtr back = ReadBack(archive, dir.Path("read"));
    // The tolerance is a millionth of an inch, expressed in mm. Coordinates written with nine
    // decimals of an inch are off by at most 0.0000000005 inches from rounding, far below it.
    ExpectSameSummary(Summarise(job.get()), Summarise(back.get()), 1e-6 * 25.4);
    // The custom symbol came back with its size.
    ZrLayerref* maskBack = back->GetSteps()[0]->GetAllLayerref()[1];
    // These positions rest on the order in which the job was built: "pcb" is the first step, "smt"
    // its second ref, and on it the pad comes before the surface. Adding content earlier in the
    // test would shift them.
    list_head* first = maskBack->GetEntityHead()->next;
    ZrFlash* pad = static_cast<ZrFlash*>(ZrObject::FromLink(first));
    ASSERT_EQ(pad->GetEntityType(), ENTITY_FLASH);
    const BoundBox box = pad->GetBoundBox();
    EXPECT_NEAR(box.maxx - box.minx, 1.27, 1e-5);
    EXPECT_NEAR(box.maxy - box.miny, 0.508, 1e-5);
    // The full circle surface stayed round: one arc vertex.
    ZrSurface* circle = static_cast<ZrSurface*>(ZrObject::FromLink(first->next));
    ASSERT_EQ(circle->GetEntityType(), ENTITY_SURFACE);
    // The circle has a radius of 2 mm, so its box is 4 mm wide.
    EXPECT_NEAR(circle->GetBoundBox().maxx - circle->GetBoundBox().minx, 4.0, 1e-4);
}

// Takes the pads of the first step only, ref by ref and in list order, so that index i means the
// same pad before and after. The boxes are copies and outlive the job.
std::vector<BoundBox> PadBoxes(ZrJob* job) {
    std::vector<BoundBox> boxes;
    for (ZrLayerref* ref : job->GetSteps()[0]->GetAllLayerref()) {
        list_head* head = ref->GetEntityHead();
        for (list_head* p = head->next; p != head; p = p->next) {
            ZrEntity* e = static_cast<ZrEntity*>(ZrObject::FromLink(p));
            if (e->GetEntityType() == ENTITY_FLASH) boxes.push_back(e->GetBoundBox());
        }
    }
    return boxes;
}

// The pads read back have the boxes they had, in order.
void ExpectSameBoxes(const std::vector<BoundBox>& before, const std::vector<BoundBox>& after) {
    // Stops before after[i] could run past the end when pads were lost.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].minx, before[i].minx, 1e-4) << i;
        EXPECT_NEAR(after[i].maxx, before[i].maxx, 1e-4) << i;
        EXPECT_NEAR(after[i].miny, before[i].miny, 1e-4) << i;
        EXPECT_NEAR(after[i].maxy, before[i].maxy, 1e-4) << i;
    }
}

// Standard shapes in microns, user symbols and mirrored, turned pads come
// back with the same outline.
TEST(Packer, SymbolsKeepTheirShapeThroughARoundTrip) {
    TestJobDir dir;
    // The source job is a small tree of text files written by hand and read as a folder, so the
    // first ReadJob supplies the boxes that the packed job is measured against.
    dir.Write("job/matrix/matrix", "STEP {\n NAME=pcb\n}\nLAYER {\n NAME=top\n POLARITY=POSITIVE\n}\n");
    dir.Write("job/misc/info", "UNITS=MM\n");
    // The folder is "Pad_A" while the symbol table below says "pad_a"; the lookup has to find it
    // regardless of case.
    dir.Write("job/symbols/Pad_A/features", "UNITS=MM\n$0 r100\nL 0 0 2 0 0 P 0\nP 0 1 0 P 0 0\n");
    dir.Write("job/symbols/tri/features", "UNITS=MM\nS P 0\nOB 0 0 I\nOS 3 0\nOS 0 1\nOS 0 0\nOE\nSE\n");
    // The number after the second zero of a P record is the orientation: 8 and 9 carry an angle,
    // here 30 degrees plain and mirrored, while 4, 5 and 7 are mirrored quarter turns. Pads stand
    // apart from each other, so a mix-up of two of them changes the boxes.
    dir.Write("job/steps/pcb/layers/top/features",
              "UNITS=MM\n$0 donut_r1000x500\n$1 pad_a\n$2 tri\n$3 oval_h2000x800\n"
              "P 1 1 0 P 0 0\nP 5 5 1 P 0 0\nP 10 10 2 P 0 8 30\nP 20 20 2 P 0 9 30\nP 30 30 2 P 0 5\n"
              "P 40 40 3 P 0 7\nP 50 50 2 P 0 4\n");
    bool ok = false;
    std::string reason;
    JobPtr job = ReadJob(dir.Path("job"), dir.Path("work"), &ok, &reason);
    ASSERT_TRUE(ok) << reason;
    const std::vector<BoundBox> before = PadBoxes(job.get());
    // One box for each of the seven P records. Without this check, pads lost in the first reading
    // would go unnoticed, as both sides would lack them.
    ASSERT_EQ(before.size(), 7u);

    const std::string archive = Pack(job.get(), dir.Path("out"), dir.Path("nofonts"));
    ASSERT_FALSE(archive.empty());
    ExpectSameBoxes(before, PadBoxes(ReadBack(archive, dir.Path("work2")).get()));
}

// Pads drawn with a custom symbol's variants mirrored in x, in y and in both
// are written with the symbol itself and an orientation code, and read back
// with the same outline.
TEST(Packer, MirroredVariantsOfEveryModeKeepTheirOutline) {
    TestJobDir dir;
    JobPtr job = NamedJob(L"m");
    ZrLayerref* ref = AddRef(AddStep(job.get(), L"pcb"), AddLayer(job.get(), L"top"));
    ZrGeoLoop* loop = ZrGeoLoop::Create();
    // A triangle with legs of 3 and 1 from the origin has a different box in each of its eight
    // mirrored and quarter-turned positions, so a wrong orientation code can't pass as the right
    // one. A symmetric shape would hide such an error.
    for (const AcGePoint2d& p : {AcGePoint2d(0, 0), AcGePoint2d(3, 0), AcGePoint2d(0, 1)}) loop->AppendVertex(p);
    ZrSymbolDiy* tri = Custom(L"tri", loop);
    ref->AppendSymbol(tri);
    double x = 0;
    for (int mode = 0; mode < 3; ++mode) {
        bool created = false;
        // Each mode yields another symbol made from tri, and it goes into the ref's symbol list
        // next to tri itself. The writer therefore meets four symbols but may only write one of
        // them.
        ZrSymbol* variant = tri->SetToMirroring(mode, &created);
        ASSERT_NE(variant, nullptr);
        ref->AppendSymbol(variant);
        // x grows by 10 with each pad, giving nine pads at 10 to 90 mm: three angles for each of
        // three modes.
        for (double degrees : {0.0, 90.0, 30.0}) AddPad(ref, variant, AcGePoint2d(x += 10, 5), degrees);
    }
    const std::vector<BoundBox> before = PadBoxes(job.get());
    const std::string archive = Pack(job.get(), dir.Path("out"), dir.Path("nofonts"));
    ASSERT_FALSE(archive.empty());
    ExpectSameBoxes(before, PadBoxes(ReadBack(archive, dir.Path("work")).get()));
    // Only the symbol itself is written as a user symbol.
    ASSERT_TRUE(Untar(archive, dir.Path("x")));
    std::vector<std::string> folders;
    // The order of a directory walk is not defined. Comparing with a plain vector works because
    // just one folder is expected.
    for (const auto& e : fs::directory_iterator(dir.Path("x/m/symbols"))) folders.push_back(e.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{"tri"});
}

TEST(Packer, CustomSymbolsOfTheSameNameGetNumberedFolders) {
    TestJobDir dir;
    JobPtr job = NamedJob(L"j");
    ZrStep* step = AddStep(job.get(), L"pcb");
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        ZrLayerref* ref = AddRef(step, AddLayer(job.get(), name));
        // The three symbols have the same name and even the same outline, but they are separate
        // objects. Each is expected to get its own folder, with no merging of equal shapes.
        ZrSymbolDiy* diy = Custom(L"abc", RectangleToLoop(AcGePoint2d(0, 0), 1, 1, true));
        ref->AppendSymbol(diy);
        AddPad(ref, diy, AcGePoint2d(0, 0), 0);
    }
    ODBPacker packer(ZrStringToWString(dir.Path("out")));
    packer.SetProgramFolder(dir.Path("nofonts"));
    ASSERT_EQ(packer.PackageAllInfo(job.get()), PACK_OK) << packer.GetReason();
    // Three symbols asked for the name, which leaves the index at 3, while the suffixes given out
    // are 1 and 2, as the first one keeps the plain name.
    EXPECT_EQ(packer.GetRetitionSymbolIndex("abc"), 3);
    ASSERT_TRUE(Untar(dir.Path("out/j.tgz"), dir.Path("x")));
    const std::pair<const char*, const char*> expected[] = {{"a", "$0 abc"}, {"b", "$0 abc.1"}, {"c", "$0 abc.2"}};
    for (const auto& [layer, record] : expected) {
        // Index 3 is the first symbol entry after the three header lines. The entry must name the
        // folder made for that very layer, or its pad would be drawn with another layer's symbol.
        const auto lines = Lines(Slurp(fs::path(dir.Path("x/j/steps/pcb/layers")) / layer / "features"));
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[3], record);
    }
    for (const char* folder : {"abc", "abc.1", "abc.2"})
        EXPECT_TRUE(fs::exists(fs::path(dir.Path("x/j/symbols")) / folder / "features")) << folder;
}

// A drill layer keeps which copper layers it joins through a round trip.
TEST(Packer, DrillSpansAndContextsComeBack) {
    TestJobDir dir;
    JobPtr job = NamedJob(L"spans");
    ZrStep* step = AddStep(job.get(), L"pcb");
    // The order sets the copper positions that drill spans count in, starting from 1: top is 1,
    // in1 is 2, in2 is 3 and bottom is 4.
    const wchar_t* copper[] = {L"top", L"in1", L"in2", L"bottom"};
    for (const wchar_t* name : copper) AddRef(step, AddLayer(job.get(), name));
    ZrLayer* notes = AddLayer(job.get(), L"notes");  // a signal layer outside the board
    // Marked as misc, this layer must not count as a fifth copper layer, although its type is
    // signal.
    notes->SetLayerAttr(LAYER_ATTR_MISC);
    AddRef(step, notes);
    const struct {
        const wchar_t* name;
        int start;
        int end;
        int startBack;  // the span read back
        int endBack;
    } drills[] = {
        {L"through", -1, -1, -1, -1},  // no span: every copper layer, read back as through
        {L"buried", 2, 3, 2, 3},
        {L"blind", 1, 2, 1, 2},
    };
    for (const auto& d : drills) {
        ZrLayer* layer = AddLayer(job.get(), d.name, LAYER_DRILL);
        layer->SetStartPos(d.start);
        layer->SetEndPos(d.end);
        AddRef(step, layer);
    }
    const std::string archive = Pack(job.get(), dir.Path("work"), kResources);
    ASSERT_FALSE(archive.empty());
    JobPtr back = ReadBack(archive, dir.Path("read"));
    // The layers are looked up by name, so the test doesn't rest on their order. The pointers
    // belong to the job in `back` and are valid while it lives.
    std::map<std::wstring, ZrLayer*> read;
    for (ZrLayer* layer : back->GetLayers()) read[layer->GetName()] = layer;
    for (const wchar_t* name : copper) ASSERT_TRUE(read.count(name));
    for (const auto& d : drills) {
        SCOPED_TRACE(ZrWStringToString(d.name));
        ASSERT_TRUE(read.count(d.name));
        EXPECT_EQ(read[d.name]->GetLayerType(), LAYER_DRILL);
        EXPECT_EQ(read[d.name]->GetStartPos(), d.startBack);
        EXPECT_EQ(read[d.name]->GetEndPos(), d.endBack);
        // The buried drill joins the inner layers only.
        EXPECT_EQ(back->DrillThroughSignal(read[d.name], read[L"top"]), d.startBack <= 1);
        // in2 is copper position 3. A through drill (-1) and the buried one (end 3) reach it, but
        // the blind one ends at 2 and doesn't. In the same way position 1, top, is missed only by
        // the buried drill, which starts at 2.
        EXPECT_EQ(back->DrillThroughSignal(read[d.name], read[L"in2"]), d.endBack < 0 || d.endBack >= 3);
    }
}

// Whether a hole is non-plated or a via travels as the ".drill" attribute:
// every hole of a layer marked non-plated (a separate non-plated drill file
// whose name no longer says so) and the holes marked one by one. A layer
// whose every hole is non-plated reads back marked non-plated; a hole of no
// known kind stays so.
TEST(Packer, HoleKindsComeBack) {
    TestJobDir dir;
    JobPtr job = NamedJob(L"holes");
    ZrStep* step = AddStep(job.get(), L"pcb");
    AddRef(step, AddLayer(job.get(), L"top"));
    AddRef(step, AddLayer(job.get(), L"bottom"));
    ZrLayer* npth = AddLayer(job.get(), L"drl1", LAYER_DRILL);
    // Only the layer is marked here. Its two pads get no attribute of their own, yet each must
    // read back with kind 1.
    SetDrillLayerKind(npth, 1);
    ZrLayerref* npthRef = AddRef(step, npth);
    ZrLayerref* mixed = AddRef(step, AddLayer(job.get(), L"drl", LAYER_DRILL));
    ZrSymbolCircle* hole = Round(0.5);
    ZrSymbolCircle* mount = Round(2.0);
    mixed->AppendSymbol(hole);
    npthRef->AppendSymbol(mount);
    AddPad(npthRef, mount, {5, 5}, 0);
    AddPad(npthRef, mount, {25, 5}, 0);
    const int kinds[] = {0, 1, 2, 4};  // plated, non-plated, via, not known
    // AddPad returns the pad it has already appended, so its kind can be set afterwards. The pads
    // sit at x = 10 to 13 in the order of the kinds, and that order is compared below.
    for (int k = 0; k < 4; ++k) AddPad(mixed, hole, {10.0 + k, 10}, 0)->SetDrillAttribute(kinds[k]);
    const std::string archive = Pack(job.get(), dir.Path("work"), kResources);
    ASSERT_FALSE(archive.empty());
    JobPtr back = ReadBack(archive, dir.Path("read"));
    ZrStep* read = back->GetStep(L"pcb");
    ASSERT_NE(read, nullptr);
    std::map<std::wstring, ZrLayerref*> refs;
    for (ZrLayerref* ref : read->GetAllLayerref())
        if (ref->GetLayer()) refs[ref->GetLayer()->GetName()] = ref;
    // Stops here if a layer is absent, since refs[] would then insert a null pointer and the next
    // line would use it.
    ASSERT_TRUE(refs.count(L"drl1") && refs.count(L"drl"));
    EXPECT_TRUE(IsNonPlatedDrillLayer(refs[L"drl1"]->GetLayer()));
    for (ZrEntity* e : refs[L"drl1"]->GetAllEntity()) EXPECT_EQ(e->GetDrillAttribute(), 1);
    // One non-plated hole among four must not mark the whole layer as non-plated.
    EXPECT_FALSE(IsNonPlatedDrillLayer(refs[L"drl"]->GetLayer()));
    std::vector<int> kindsBack;
    for (ZrEntity* e : refs[L"drl"]->GetAllEntity()) kindsBack.push_back(e->GetDrillAttribute());
    // Kind 4, the unknown one, has to come back as 4 and not turn into plated.
    EXPECT_EQ(kindsBack, std::vector<int>(std::begin(kinds), std::end(kinds)));
}

// A step's netlist travels in the job as its netlist file: what an
// IPC-D-356 record says of a test point (net, place, hole, side, pad size,
// mid point, solder mask, via) comes back from it; designators and pins,
// which the file has no place for, do not.
TEST(Packer, TheNetlistTravelsInTheJob) {
    const std::string d356 =
        std::string(PELLORA_SOURCE_DIR) + "/testdata/kicad-boards/pic_programmer/clean/pic_programmer.d356";
    // The board file is optional test data, so its absence skips the test.
    if (!fs::exists(d356)) GTEST_SKIP() << "no netlist at " << d356;
    TestJobDir dir;
    JobPtr job = NamedJob(L"netlist");
    ZrStep* step = AddStep(job.get(), L"pcb");
    AddRef(step, AddLayer(job.get(), L"top"));
    step->SetIpcFliePath(d356);
    ASSERT_NE(step->GetIPCParseDeviceByCurStep(), nullptr);
    const std::vector<IPC_POINT_INFORMATION_EX> sent = step->GetIPCParseDeviceByCurStep()->ReadRecords();
    // The records read from the source file are the reference. A minimum count keeps the later
    // loop from passing with little or nothing to compare.
    ASSERT_GT(sent.size(), 100u);

    const std::string archive = Pack(job.get(), dir.Path("work"), kResources);
    ASSERT_FALSE(archive.empty());
    ASSERT_TRUE(Untar(archive, dir.Path("tree")));
    const std::vector<std::string> lines =
        Lines(Slurp(fs::path(dir.Path("tree")) / "netlist/steps/pcb/netlists/cadnet/netlist"));
    ASSERT_FALSE(lines.empty());
    // The first "netlist" in the path above is the job's name. The header line has to open the
    // file, ahead of the net names and points.
    EXPECT_EQ(lines.front(), "H optimize n staggered n");

    JobPtr back = ReadBack(archive, dir.Path("read"));
    ZrStep* read = back->GetStep(L"pcb");
    ASSERT_NE(read, nullptr);
    // A non-empty origin shows that the netlist was found in the job itself and not through the
    // path set on the first step.
    EXPECT_FALSE(read->GetJobNetlistOrigin().empty());
    IPCParseDevice* device = read->GetIPCParseDeviceByCurStep();
    ASSERT_NE(device, nullptr);
    const std::vector<IPC_POINT_INFORMATION_EX> got = device->ReadRecords();
    ASSERT_EQ(got.size(), sent.size());
    // Records are matched by index, so their order has to survive the trip too.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const IPC_POINT_INFORMATION_EX& a = sent[i];
        const IPC_POINT_INFORMATION_EX& b = got[i];
        SCOPED_TRACE(a.recordText);
        EXPECT_EQ(b.netName, a.netName);
        EXPECT_NEAR(b.point.x, a.point.x, 1e-6);
        EXPECT_NEAR(b.point.y, a.point.y, 1e-6);
        EXPECT_EQ(b.drilled, a.drilled);
        EXPECT_NEAR(b.holeDiameter, a.holeDiameter, 1e-6);
        // The kind is worked out from the hole: 1 for a drilled point and 2 for one without.
        EXPECT_EQ(b.recordKind, a.drilled ? 1 : 2);
        // Side 0 means reachable from both sides. Only that distinction is compared, and only for
        // records that stated an access.
        if (a.hasAccess) EXPECT_EQ(b.accessSide == 0, a.accessSide == 0);
        EXPECT_EQ(b.midPoint, a.midPoint);
        if (!a.drilled && a.hasSizeX) EXPECT_NEAR(b.sizeX, a.sizeX, 1e-6);
        // A record without a solder mask entry is expected to come back with 0.
        EXPECT_EQ(b.solderMask, a.hasSolderMask ? a.solderMask : 0);
        // "VIA" is the one designator that survives, because it marks the point as a via.
        EXPECT_EQ(b.refDes == "VIA", a.refDes == "VIA");
    }
}

// KiCad's netlists: millimetres in a millimetre job, a point on "$NONE$" on
// no net, a via through both sides.
TEST(Packer, KiCadJobNetlistsAreRead) {
    const fs::path data = fs::path(PELLORA_TESTDATA_DIR) / "odbpp-kicad/samples";
    if (!fs::is_directory(data / "odb-output")) GTEST_SKIP() << "no test data at " << data;
    TestJobDir dir;
    bool ok = false;
    JobPtr small = ReadJob((data / "odb-output").string(), dir.Path("small"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(small->GetSteps().size(), 1u);
    ZrStep* pcb = small->GetSteps().front();
    ASSERT_NE(pcb->GetIPCParseDeviceByCurStep(), nullptr);
    const std::vector<IPC_POINT_INFORMATION_EX> points = pcb->GetIPCParseDeviceByCurStep()->ReadRecords();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].netName, "GND");
    EXPECT_EQ(points[3].netName, "SIG");
    // The tight tolerance shows that the number is taken as millimetres. Read as inches, 120.91
    // would become 3071.114.
    EXPECT_NEAR(points[0].point.x, 120.91, 1e-9);
    EXPECT_NEAR(points[0].point.y, -100.0, 1e-9);
    EXPECT_EQ(points[0].accessSide, 1);
    EXPECT_NEAR(points[0].sizeY, 1.40, 1e-9);
    EXPECT_EQ(points[0].solderMask, 2);
    EXPECT_FALSE(points[0].drilled);

    JobPtr sink = ReadJob((data / "odb-kitchen-sink").string(), dir.Path("sink"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(sink->GetSteps().size(), 1u);
    ASSERT_NE(sink->GetSteps().front()->GetIPCParseDeviceByCurStep(), nullptr);
    const std::vector<IPC_POINT_INFORMATION_EX> all =
        sink->GetSteps().front()->GetIPCParseDeviceByCurStep()->ReadRecords();
    // Takes the first via of the list, and the check against end() has to come before it is used.
    const auto via =
        std::find_if(all.begin(), all.end(), [](const IPC_POINT_INFORMATION_EX& r) { return r.refDes == "VIA"; });
    ASSERT_NE(via, all.end());
    // A point on "$NONE$" reads back under the net name "N/C".
    EXPECT_EQ(via->netName, "N/C");
    EXPECT_EQ(via->accessSide, 0);
    EXPECT_NEAR(via->holeDiameter, 0.6, 1e-9);
    EXPECT_EQ(via->solderMask, 3);
}

}  // namespace
