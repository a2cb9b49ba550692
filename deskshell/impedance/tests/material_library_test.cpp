/*
 * Checks the installed material files of both languages against what the program expects: each
 * must load under its material type, hold numbers in the columns read as numbers, and match the
 * source tree's UTF-8 text once that is encoded as GB18030. The test therefore needs the program
 * folder and the source tree at the paths built into it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTextCodec>

#include "deskshell/impedance/ZrStackLayerList.h"
#include "impedance_test_support.h"

// The material library that the build lays into the program folder.
TEST(MaterialLibrary, EveryLanguageHasTheFourFilesInGb18030)
{
    // Without the codec ImpGb18030 returns empty bytes, and the comparison below would fail for a
    // misleading reason.
    ASSERT_NE(QTextCodec::codecForName("GB18030"), nullptr);
    const QString root = QString::fromUtf8(PELLORA_PROGRAM_DIR) + QStringLiteral("/material");
    const struct {
        const char* file;
        int type;
    } files[] = {{"Core.csv", kMaterialCore},
                 {"LightBoard.csv", kMaterialNoCore},
                 {"pp.csv", kMaterialPp},
                 {"Copper.csv", kMaterialCopper}};
    for (const char* language : {"en", "zh"}) {
        for (const auto& f : files) {
            const QString path = root + QLatin1Char('/') + QLatin1String(language) + QLatin1Char('/') +
                                 QLatin1String(f.file);
            ZrStackLayerList list;
            // A file without a usable row fails here too, as loadFile then returns false.
            ASSERT_TRUE(list.loadFile(path, true, f.type)) << path.toStdString();
            for (const StackUpTemplate& t : list.layers()) {
                EXPECT_FALSE(t.material_name.isEmpty()) << path.toStdString();
                bool ok = false;
                EXPECT_GE(t.dielectric_thick.toDouble(&ok), 0.0) << path.toStdString();
                EXPECT_TRUE(ok) << t.dielectric_thick.toStdString();
                t.top_conductor_thick.toDouble(&ok);
                EXPECT_TRUE(ok) << t.top_conductor_thick.toStdString();
                t.dielectric_constant.toDouble(&ok);
                EXPECT_TRUE(ok) << t.dielectric_constant.toStdString();
            }
            // The installed file is the source text in GB18030.
            const QString source = QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/resources/material/") +
                                   QLatin1String(language) + QLatin1Char('/') + QLatin1String(f.file);
            EXPECT_EQ(ReadBytes(path), ImpGb18030(QString::fromUtf8(ReadBytes(source))));
        }
    }
    // The Chinese library is not plain ASCII.
    EXPECT_NE(ReadBytes(root + QStringLiteral("/zh/Core.csv")),
              ReadBytes(QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/resources/material/zh/Core.csv")));
}
