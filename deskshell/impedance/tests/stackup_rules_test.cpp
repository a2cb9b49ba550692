/*
 * Checks the stack-up calculations on small hand-made stacks and then on the installed templates.
 * The stacks are plain vectors of records with thicknesses as text in millimetres; NameLayers and
 * MoveLayer change them in place, while the thickness and listing functions only read them. The
 * last test joins the pieces: it finds template files by folder, loads them with ZrStackLayerList
 * and holds their layer count and pressed thickness against the folder names.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "deskshell/impedance/StackUpRules.h"
#include "deskshell/impedance/ZrStackLayerList.h"

namespace {

// Leaves the layer name empty, which the naming test relies on to see which rows get a name.
StackUpTemplate RuleLayer(int type, const QString& top, const QString& bot, const QString& dielectric)
{
    StackUpTemplate layer;
    layer.material_type = QString::number(type);
    layer.top_conductor_thick = top;
    layer.bot_conductor_thick = bot;
    layer.dielectric_thick = dielectric;
    return layer;
}

// Copper 0.035, pp 0.1, core 1.2 + 2 x 0.035, pp 0.1, copper 0.035.
QVector<StackUpTemplate> FourLayerStack()
{
    return {RuleLayer(kMaterialCopper, "0.035", "", ""), RuleLayer(kMaterialPp, "", "", "0.1"),
            RuleLayer(kMaterialCore, "0.035", "0.035", "1.2"), RuleLayer(kMaterialPp, "", "", "0.1"),
            RuleLayer(kMaterialCopper, "", "0.035", "")};
}

}  // namespace

TEST(StackUpRules, PressingThicknessCountsCoreCopperAtTheRate)
{
    const QVector<StackUpTemplate> stack = FourLayerStack();
    // At 70 % the core counts 1.2 + 0.7 * 0.07 = 1.249; with two foils of 0.035 and two prepregs
    // of 0.1 that makes 1.519.
    EXPECT_EQ(stackup::FormatMillimetres(stackup::PressingThickness(stack, 70.0)), "1.5190mm");
    // At 100 % every row counts in full, at 0 % the core gives its dielectric alone.
    EXPECT_NEAR(stackup::PressingThickness(stack, 100.0), 0.035 + 0.1 + 1.27 + 0.1 + 0.035, 1e-9);
    EXPECT_NEAR(stackup::PressingContribution(stack[2], 0.0), 1.2, 1e-9);
    EXPECT_DOUBLE_EQ(stackup::PressingThickness({}, 70.0), 0.0);
}

TEST(StackUpRules, PrepregsAndFoilsGiveThePlainSumAndBadTextCountsZero)
{
    const QVector<StackUpTemplate> stack = {RuleLayer(kMaterialCopper, "0.035", "", ""),
                                            RuleLayer(kMaterialPp, "", "", "0.2"),
                                            RuleLayer(kMaterialNoCore, "", "", "0.5"),
                                            RuleLayer(kMaterialPp, "", "", "abc"),
                                            RuleLayer(kMaterialCopper, "0.035x", "", "")};
    // The rate of 30 changes nothing, as no row is a core. "abc" and "0.035x" both add 0: a number
    // with trailing text is not read in part.
    EXPECT_NEAR(stackup::PressingThickness(stack, 30.0), 0.035 + 0.2 + 0.5, 1e-9);
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1.25", 1.25}, {" 0.1 ", 0.1}, {"", 0.0}, {"1,5", 0.0}, {"mm", 0.0}, {"+2", 2.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(stackup::FieldValue(c.text), c.value) << c.text;
}

TEST(StackUpRules, NamingFollowsTheStackOrder)
{
    QVector<StackUpTemplate> stack = FourLayerStack();
    // A name already present is kept, while the other unnamed prepreg stays blank. Numbers go to
    // copper only: a foil takes one and a core two, hence L1, L2/L3, L4.
    stack[1].layer_name = "keep";
    stackup::NameLayers(stack);
    const QStringList names = {stack[0].layer_name, stack[1].layer_name, stack[2].layer_name,
                               stack[3].layer_name, stack[4].layer_name};
    EXPECT_EQ(names, QStringList({"L1", "keep", "L2/L3", "", "L4"}));
    // The core's joint name is split into its two layers, and "keep" is left out since a prepreg
    // has no copper.
    EXPECT_EQ(stackup::CopperLayerNames(stack), QStringList({"L1", "L2", "L3", "L4"}));

    QVector<StackUpTemplate> single = {RuleLayer(kMaterialCore, "0.035", "0.035", "1.5")};
    stackup::NameLayers(single);
    EXPECT_EQ(stackup::CopperLayerNames(single), QStringList({"L1", "L2"}));
}

TEST(StackUpRules, MoveLayer)
{
    auto order = [](const QVector<StackUpTemplate>& layers) {
        QStringList tags;
        for (const StackUpTemplate& layer : layers) tags << layer.material_name;
        return tags.join(",");
    };
    QVector<StackUpTemplate> base;
    for (int i = 0; i < 5; ++i) {
        base.append(RuleLayer(kMaterialPp, "", "", "0.1"));
        base.back().material_name = QString::number(i);
    }
    // The target is the row's index after the move: 0 to 3 turns 0,1,2,3,4 into 1,2,3,0,4. A move
    // onto itself or with an index outside the list returns false and leaves the order alone.
    struct Case {
        int from, to;
        bool moved;
        const char* order;
    } cases[] = {{0, 3, true, "1,2,3,0,4"}, {4, 0, true, "4,0,1,2,3"}, {2, 2, false, "0,1,2,3,4"},
                 {0, -1, false, "0,1,2,3,4"}, {5, 0, false, "0,1,2,3,4"}, {1, 4, true, "0,2,3,4,1"}};
    for (const Case& c : cases) {
        QVector<StackUpTemplate> layers = base;
        EXPECT_EQ(stackup::MoveLayer(layers, c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(order(layers), c.order) << c.from << "->" << c.to;
    }
}

TEST(StackUpRules, PictureRowHeight)
{
    EXPECT_EQ(stackup::PictureRowHeight(20, 900), 35);
    // Few rows do not stretch to fill the picture: 5 rows of 70 use 350 of the 900.
    EXPECT_EQ(stackup::PictureRowHeight(5, 900), 70);
    // A stack-up too tall for the picture still gets one pixel per row.
    EXPECT_EQ(stackup::PictureRowHeight(200, 900), 1);
    EXPECT_EQ(stackup::PictureRowHeight(0, 900), 1);
}

TEST(StackUpRules, TemplatePathsAndListing)
{
    EXPECT_EQ(stackup::TemplateFile("/opt/p", "en", 4, "1.6", "0.5oz", "A.json"),
              "/opt/p/impedance/en/4/1.6/0.5oz/A.json");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/keys";
    QDir().mkpath(root + "/sub");
    // Created out of order and in mixed case, to show that the listing sorts without regard to
    // case and puts files of subfolders last, with their relative path.
    for (const char* name : {"B.json", "a.json", "sub/C.json", "c.json"}) {
        QFile file(root + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList names;
    stackup::CollectFileNames(root, names);
    EXPECT_EQ(names, QStringList({"a.json", "B.json", "c.json", "sub/C.json"}));

    QStringList none;
    // An empty path must be caught, because QDir takes it as the current directory and would list
    // whatever lies there.
    stackup::CollectFileNames(QString(), none);
    stackup::CollectFileNames(root + "/missing", none);
    EXPECT_TRUE(none.isEmpty());
}

// Our own template data: every shipped file loads, names its copper layers
// as its folder's layer count says and presses to within 10 % of its
// folder's nominal thickness at the default copper rate.
TEST(StackUpRules, ShippedTemplateTreeIsSound)
{
    const QString root = QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/impedance";
    if (!QDir(root).exists()) GTEST_SKIP() << "no template tree in the program folder";
    int files = 0;
    for (const QString& language : {"en", "zh"})
        for (int layers : {2, 4, 6, 8})
            for (const QString& thickness : {"1.0", "1.6", "2.0"})
                for (const QString& copper : {"0.5oz", "1oz"}) {
                    // File names are appended to this directly, so it has to end with a slash.
                    const QString folder = stackup::TemplateFolder(QString::fromUtf8(PELLORA_PROGRAM_DIR), language,
                                                                   layers, thickness, copper);
                    QStringList names;
                    stackup::CollectFileNames(folder, names);
                    // Does not stop the test, so one run can report several incomplete folders.
                    EXPECT_EQ(names, QStringList({"A.json", "B.json"})) << folder.toStdString();
                    for (const QString& name : names) {
                        ZrStackLayerList list;
                        ASSERT_TRUE(list.loadFile(folder + name, false, 0)) << (folder + name).toStdString();
                        EXPECT_EQ(stackup::CopperLayerNames(list.layers()).size(), layers) << name.toStdString();
                        const double nominal = stackup::FieldValue(thickness);
                        // For a nominal 1.6 this accepts 1.44 to 1.76.
                        EXPECT_NEAR(stackup::PressingThickness(list.layers(), 70.0), nominal, nominal * 0.1)
                            << (folder + name).toStdString();
                        ++files;
                    }
                }
    // 2 languages * 4 layer counts * 3 thicknesses * 2 copper weights make 48 folders of two
    // files. A new value in the loops above changes this number.
    EXPECT_EQ(files, 96);
}
