// The SMT assembly drawing of the hand-made assembly board (two top parts
// side by side, an upright top part, a bottom part and a through-hole
// connector) and of the real Allegro set, read back with pdfinfo and
// pdftotext.

#include <gtest/gtest.h>

#include <set>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "deskshell/orders/ZrScoringReport.h"
#include "deskshell/orders/tests/pdf_test_support.h"
#include "platform/Bitmap.h"

using pdf_test::fs::path;

namespace {

path AssemblyFolder() {
    return path(PELLORA_SOURCE_DIR) / "deskshell/orders/tests/data/assembly";
}

struct AssemblyRig {
    tools_fixture::TempFolder tmp;
    pdf_test::GerberDocument doc;
    ZrScoringReport report;
    pdf_test::Messages messages;
    path target = tmp.path / "assembly.pdf";

    // The board's files (all of them unless told) and, when asked, its
    // netlist loaded into the work step.
    explicit AssemblyRig(bool netlist = true, std::vector<std::string> exts = {"gtl", "gbl", "gtp", "gbp", "gts", "gbs",
                                                                              "gto", "gbo", "drl"}) {
        std::vector<path> files;
        for (const std::string& e : exts) files.push_back(AssemblyFolder() / ("assembly." + e));
        doc.OpenFiles(files);
        if (netlist && doc.step()) doc.step()->setDefaultPathAndAnalysis((AssemblyFolder() / "assembly.ipc").string());
        report.winMsg = doc.bridge;
        report.askFileName = pdf_test::AnswerWith(target);
    }
};

// The designators' words of a page and their boxes.
std::map<QString, pdf_test::WordBox> Designators(const path& pdf, int page) {
    std::map<QString, pdf_test::WordBox> found;
    const QRegularExpression designator(QStringLiteral("^(R|C|J|U|MH|Q|D|L|X|Y|T|P|S|F|K)[0-9]+$"));
    for (const pdf_test::WordBox& w : pdf_test::Words(pdf, page))
        if (designator.match(w.word).hasMatch()) found[w.word] = w;
    return found;
}

TEST(AssemblyDrawing, DesignatorsPerSide) {
    AssemblyRig rig;
    ZrContext* context = rig.doc.ws()->GetActiveContext();
    const BoundBox before = context->GetViewMatrix();
    rig.report.ExportAssemblyDrawing();
    pdf_test::Keep(rig.target, "assembly.pdf");
    const auto pages = pdf_test::Pages(rig.target);
    ASSERT_EQ(pages.size(), 2u);
    // The square picture (the silkscreen frame) gives landscape pages.
    EXPECT_TRUE(pages[0].landscape());
    EXPECT_TRUE(pages[1].landscape());
    EXPECT_TRUE(pdf_test::PageText(rig.target, 1).contains(QStringLiteral("Assembly drawing_top")));
    EXPECT_TRUE(pdf_test::PageText(rig.target, 2).contains(QStringLiteral("Assembly drawing_bot")));

    const auto top = Designators(rig.target, 1);
    const auto bottom = Designators(rig.target, 2);
    for (const char* d : {"R1", "R2", "R3", "J1"}) EXPECT_EQ(top.count(QString::fromLatin1(d)), 1u) << d;
    EXPECT_EQ(top.count(QStringLiteral("C1")), 0u);
    EXPECT_EQ(bottom.count(QStringLiteral("C1")), 1u);
    EXPECT_EQ(bottom.count(QStringLiteral("J1")), 0u);
    EXPECT_EQ(bottom.count(QStringLiteral("R1")), 0u);

    // R1 (x 2 to 4 mm) lies left of R3 (x 16) on the top page.
    ASSERT_TRUE(top.count(QStringLiteral("R1")) && top.count(QStringLiteral("R3")));
    EXPECT_LT(top.at(QStringLiteral("R1")).xMax, top.at(QStringLiteral("R3")).xMin);
    // The upright R3 is written turned: its word box is R1's turned by 90
    // degrees (the text's length runs down the page).
    const pdf_test::WordBox& r3 = top.at(QStringLiteral("R3"));
    const pdf_test::WordBox& r1 = top.at(QStringLiteral("R1"));
    const double r1w = r1.xMax - r1.xMin, r1h = r1.yMax - r1.yMin;
    ASSERT_GT(std::abs(r1w - r1h), 0.05);
    EXPECT_NEAR(r3.xMax - r3.xMin, r1h, 0.02);
    EXPECT_NEAR(r3.yMax - r3.yMin, r1w, 0.02);
    // C1 (centre x 9 mm of a frame from -1 to 21) is left of the board's
    // centre; seen from below it is right of it.
    ASSERT_TRUE(bottom.count(QStringLiteral("C1")));
    const double c1 = (bottom.at(QStringLiteral("C1")).xMin + bottom.at(QStringLiteral("C1")).xMax) / 2;
    EXPECT_GT(c1, pages[1].width / 2 + 5);

    // The user's view is as it was.
    EXPECT_TRUE(context->GetViewMatrix().isEqual(before, 1e-9));
    rig.report.show();
}

TEST(AssemblyDrawing, PicturesWithoutNetlistOrJob) {
    {
        AssemblyRig rig(false);
        rig.report.ExportAssemblyDrawing();
        ASSERT_EQ(pdf_test::Pages(rig.target).size(), 2u);
        EXPECT_TRUE(Designators(rig.target, 1).empty());
        // The pages still carry the board picture.
        EXPECT_FALSE(pdf_test::InkBox(pdf_test::Raster(rig.target, 1, 30, rig.tmp.path)).isNull());
    }
    {
        // No job: header and layout, no picture, no designators.
        pdf_test::NoJobReport empty;
        empty.report.ExportAssemblyDrawing();
        ASSERT_EQ(pdf_test::Pages(empty.target).size(), 2u);
        EXPECT_TRUE(pdf_test::PageText(empty.target, 2).contains(QStringLiteral("Assembly drawing_bot")));
    }
}

TEST(AssemblyDrawing, WidePictureIsLandscape) {
    // Without the silkscreen frame the top picture is the box of the mask
    // openings: about 16 x 14 mm, wider than high.
    AssemblyRig wide(true, {"gtl", "gbl", "gts", "gbs", "drl"});
    wide.report.ExportAssemblyDrawing();
    const auto pages = pdf_test::Pages(wide.target);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].landscape());
}

// The designators of the real netlist's surface-mount records per side
// (access A01 top, A04 bottom), scanned from the file itself.
std::set<QString> NetlistDesignators(const path& netlist, const char* access) {
    std::set<QString> out;
    std::ifstream in(netlist);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 41 || line.rfind("327", 0) != 0 || line.substr(38, 3) != access) continue;
        std::string ref = line.substr(20, 6);
        ref.erase(ref.find_last_not_of(' ') + 1);
        if (!ref.empty() && ref != "VIA") out.insert(QString::fromStdString(ref));
    }
    return out;
}

std::set<QString> PageWords(const path& pdf, int page) {
    std::set<QString> words;
    for (const pdf_test::WordBox& w : pdf_test::Words(pdf, page)) words.insert(w.word);
    return words;
}

TEST(AssemblyDrawing, RealAllegroSet) {
    const path set = path(PELLORA_TESTDATA_DIR) / "gerbonara/tests/resources/allegro";
    if (!pdf_test::fs::is_directory(set)) GTEST_SKIP() << "shared test data absent";
    tools_fixture::TempFolder tmp;
    pdf_test::GerberDocument doc;
    doc.OpenFiles({set / "l1_primary.art", set / "l2_gnd.art", set / "l3_vcc.art", set / "l4_secondary.art",
                   set / "mask_prm.art", set / "mask_sec.art", set / "silk_prm.art", set / "silk_sec.art",
                   set / "ncdrill-1-4.drl"});
    ASSERT_NE(doc.step(), nullptr);
    doc.step()->setDefaultPathAndAnalysis((set / "08_057494d-ipc356.ipc").string());
    ZrScoringReport report;
    report.winMsg = doc.bridge;
    const path target = tmp.path / "allegro.pdf";
    report.askFileName = pdf_test::AnswerWith(target);
    report.ExportAssemblyDrawing();
    ASSERT_EQ(pdf_test::Pages(target).size(), 2u);
    const std::set<QString> top = PageWords(target, 1), bottom = PageWords(target, 2);
    const std::set<QString> expectedTop = NetlistDesignators(set / "08_057494d-ipc356.ipc", "A01");
    const std::set<QString> expectedBottom = NetlistDesignators(set / "08_057494d-ipc356.ipc", "A04");
    ASSERT_FALSE(expectedTop.empty());
    int missingTop = 0, missingBottom = 0;
    for (const QString& d : expectedTop) missingTop += top.count(d) ? 0 : 1;
    for (const QString& d : expectedBottom) missingBottom += bottom.count(d) ? 0 : 1;
    EXPECT_EQ(missingTop, 0);
    EXPECT_EQ(missingBottom, 0);
}

// The board pictures of the reports are composed straight at their size on
// the page. They must look like the full-size picture scaled by Qt's smooth
// scaling, as the page drew it before. Both are box filters over the same
// pixels: ours sums exactly and rounds once, Qt's weighs in fixed point
// and shifts the sums down after each direction, which can put it about a
// level off the exact mean. So a channel may differ by at most 2 levels
// (1 is seen), and the mean difference stays far below a level (under 0.05
// is seen); a wrong weight, row or seam gives tens of levels. Each side,
// both pictures, sizes with whole and broken ratios.
TEST(AssemblyDrawing, PictureComposedAtPageSizeLooksLikeTheScaledFullPicture) {
    AssemblyRig rig;
    ZrWorkspace* ws = rig.doc.ws();
    const struct Case {
        const char* what;
        bool boardPicture;
        bool top;
    } cases[] = {{"assembly top", false, true}, {"assembly bottom", false, false}, {"board top", true, true}};
    for (const Case& c : cases) {
        const auto picture = [&](const PictureFit& fit) {
            BoundBox box;
            std::unique_ptr<platform::Bitmap> bmp;
            if (c.boardPicture)
                bmp = fit ? ws->getImage(c.top, zrpdf::kMaxPictureSide, fit)
                          : ws->getImage(c.top, zrpdf::kMaxPictureSide);
            else
                bmp = fit ? ws->getImageTest(c.top, box, zrpdf::kMaxPictureSide, fit)
                          : ws->getImageTest(c.top, box, zrpdf::kMaxPictureSide);
            return zrpdf::ImageOf(std::move(bmp), !c.top);
        };
        const QImage full = picture(PictureFit());
        ASSERT_FALSE(full.isNull()) << c.what;
        ASSERT_GT(full.width(), 300) << c.what;
        for (const double ratio : {1.0 / 3, 0.37, 0.5}) {
            const QSize size(static_cast<int>(full.width() * ratio), static_cast<int>(full.height() * ratio));
            PictureSize asked;
            const QImage got = picture([&](const PictureSize& composed) {
                asked = composed;
                return zrpdf::SizeDrawnInto(composed, size);
            });
            EXPECT_EQ(asked.width, full.width()) << c.what;
            EXPECT_EQ(asked.height, full.height()) << c.what;
            ASSERT_EQ(got.size(), size) << c.what << " at " << ratio;
            const QImage want =
                full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(got.format());
            int worst = 0;
            double total = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                    for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                        worst = std::max(worst, std::abs(d));
                        total += std::abs(d);
                    }
                }
            const double meanDiff = total / (3.0 * size.width() * size.height());
            EXPECT_LE(worst, 2) << c.what << " at " << ratio;
            EXPECT_LT(meanDiff, 0.1) << c.what << " at " << ratio;
        }
    }
}

}  // namespace
