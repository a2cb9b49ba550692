/*
 * Exercises ZrStackLayerList on its two input formats, GB18030 material CSV and stack-up JSON, and
 * on writing the JSON back. The MaterialFile tests write small CSV files through the codec and
 * look at the records loadFile makes of them, with type names that depend on the interface
 * language. The StackUpFile tests cover accepted and broken JSON, then a full round trip and
 * targets that cannot be written. The interface language sits in the ZrTranslate singleton and
 * outlives a test, so tests that compare translated names set it first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTextCodec>

#include "deskshell/impedance/ZrStackLayerList.h"
#include "deskshell/shell/ZrTranslate.h"
#include "impedance_test_support.h"

namespace {

// The loader drops the first line unread. This one has six fields, so it would otherwise show up
// as a record.
const char kCsvHeader[] = "Model,Dielectric,Top,Bottom,Dk,Properties\n";

// A material file written through the GB18030 codec into a temporary folder.
struct MaterialFolder {
    // The folder is deleted with this object, so a path from Put is good only while the
    // MaterialFolder lives.
    QTemporaryDir temp;
    QString Put(const QString& name, const QString& text) const
    {
        const QString path = temp.path() + QLatin1Char('/') + name;
        WriteBytes(path, ImpGb18030(text));
        return path;
    }
};

// Builds a record whose blanks follow the type: only a core has bottom copper, and a copper foil
// has no dielectric constant. Layer("L2/L3", kMaterialCore, "0.5", "0.035") gets 0.035 on both
// sides, constant 4.2 and the name "M-L2/L3". The note mixes Chinese and ASCII so that a round
// trip also covers encoding.
StackUpTemplate Layer(const char* name, int type, const char* dielectric, const char* copper)
{
    StackUpTemplate t;
    t.layer_name = QString::fromUtf8(name);
    t.material = ZrStackLayerList::materialTypeName(type);
    t.material_name = QStringLiteral("M-%1").arg(t.layer_name);
    t.material_type = QString::number(type);
    t.top_conductor_thick = QString::fromUtf8(copper);
    t.bot_conductor_thick = type == kMaterialCore ? QString::fromUtf8(copper) : QString();
    t.dielectric_thick = QString::fromUtf8(dielectric);
    t.dielectric_constant = type == kMaterialCopper ? QString() : QStringLiteral("4.2");
    t.material_properties = QString::fromUtf8("\u5907\u6ce8 note");
    return t;
}

}  // namespace

TEST(MaterialFile, CodecIsPresent)
{
    // An ASSERT ends only its own test, so the tests that write GB18030 files repeat this check
    // before using the codec.
    ASSERT_NE(QTextCodec::codecForName("GB18030"), nullptr)
        << "Qt has no GB18030 text codec: the material library cannot be read";
}

TEST(MaterialFile, LinesAreSplitAtEveryCommaAndShortLinesSkipped)
{
    ASSERT_NE(QTextCodec::codecForName("GB18030"), nullptr);
    MaterialFolder f;
    // Six lines follow the header, and four survive: the five-field line and the empty one go. A
    // record needs at least six fields, counted with the empty ones, so "seven" passes with two
    // blanks at its end.
    const QString path = f.Put(QStringLiteral("Core.csv"),
                               QString::fromLatin1(kCsvHeader) +
                                   QStringLiteral("five,0.1,0.035,0.035,4.2\n"          // 5 fields: skipped
                                                  "seven,0.2,0.018,0.018,4.3,,\n"       // 7, last two empty
                                                  " spaced , 0.3,,0.035,4.4,a;b,extra,more\n"
                                                  "\n"                                  // empty line: skipped
                                                  "crlf,0.4,0.035,0.035,4.5,end\r\n"
                                                  "last,0.5,0.035,0.035,4.6,no newline"));
    ZrStackLayerList list;
    ASSERT_TRUE(list.loadFile(path, true, kMaterialCore));
    const QVector<StackUpTemplate>& l = list.layers();
    // Stops here on a wrong count, since the indexed reads below would run past the end.
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].material_name, QStringLiteral("seven"));
    EXPECT_EQ(l[0].dielectric_constant, QStringLiteral("4.3"));
    EXPECT_EQ(l[0].material_properties, QString());
    // No trimming, empty fields kept, fields past the sixth ignored.
    EXPECT_EQ(l[1].material_name, QStringLiteral(" spaced "));
    EXPECT_EQ(l[1].dielectric_thick, QStringLiteral(" 0.3"));
    EXPECT_EQ(l[1].top_conductor_thick, QString());
    EXPECT_EQ(l[1].bot_conductor_thick, QStringLiteral("0.035"));
    EXPECT_EQ(l[1].material_properties, QStringLiteral("a;b"));
    // The carriage return belongs to the line end and must not stick to the last field.
    EXPECT_EQ(l[2].material_properties, QStringLiteral("end"));
    EXPECT_EQ(l[3].material_properties, QStringLiteral("no newline"));
    for (const StackUpTemplate& t : l) {
        // The CSV has no column for the layer name or the type: the name stays empty and the type
        // is the one passed to loadFile.
        EXPECT_EQ(t.layer_name, QString());
        EXPECT_EQ(t.material_type, QStringLiteral("2"));
    }
}

TEST(MaterialFile, EmptyResultsAreFalse)
{
    ASSERT_NE(QTextCodec::codecForName("GB18030"), nullptr);
    MaterialFolder f;
    // For a material file the result tells whether a record was read, not whether the file could
    // be opened. The header without a line end has six fields and must still not count as a
    // record.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"header only", QString::fromLatin1(kCsvHeader)},
        {"header without line end", QStringLiteral("Model,a,b,c,d,e")},
        {"only short lines", QString::fromLatin1(kCsvHeader) + QStringLiteral("a,b,c\nd,e,f,g,h\n")},
        {"empty file", QString()},
    };
    for (const auto& c : cases) {
        ZrStackLayerList list;
        list.setLayers({StackUpTemplate()});  // loading clears what was held
        EXPECT_FALSE(list.loadFile(f.Put(QStringLiteral("Core.csv"), c.text), true, kMaterialCore)) << c.what;
        // After a failed load the list is empty; the earlier record must not remain and pass for
        // the file's content.
        EXPECT_TRUE(list.layers().isEmpty()) << c.what;
    }
    ZrStackLayerList missing;
    EXPECT_FALSE(missing.loadFile(f.temp.path() + QStringLiteral("/none.csv"), true, kMaterialPp));
}

TEST(MaterialFile, TypeGivesMaterialNameAndCode)
{
    ASSERT_NE(QTextCodec::codecForName("GB18030"), nullptr);
    MaterialFolder f;
    // The trailing comma makes an empty sixth field; without it the row would have five fields and
    // be skipped.
    const QString path = f.Put(QStringLiteral("any.csv"), QString::fromLatin1(kCsvHeader) +
                                                              QStringLiteral("x,0.1,0,0,4,\n"));
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
    // The file name and columns play no part in the type: the same file is loaded five times and
    // only the argument changes. Type 7 is unknown, so its name is empty, but its number is still
    // stored as given.
    const struct {
        int type;
        const char* material;
        const char* code;
    } cases[] = {
        {kMaterialPp, "pp", "0"},
        {kMaterialCopper, "copper", "1"},
        {kMaterialCore, "core", "2"},
        {kMaterialNoCore, "no core", "3"},
        {7, "", "7"},
    };
    for (const auto& c : cases) {
        ZrStackLayerList list;
        ASSERT_TRUE(list.loadFile(path, true, c.type)) << c.type;
        EXPECT_EQ(list.layers().at(0).material, QString::fromUtf8(c.material)) << c.type;
        EXPECT_EQ(list.layers().at(0).material_type, QString::fromUtf8(c.code)) << c.type;
    }
}

TEST(MaterialFile, TypeNamesFollowTheInterfaceLanguageExceptPp)
{
    ZrTranslate* t = ZrTranslate::GetInstance();
    t->SetLanguage(QStringLiteral("zh"));
    EXPECT_EQ(ZrStackLayerList::materialTypeName(kMaterialPp), QStringLiteral("pp"));
    // The expected name comes from the translator, so rewording the translation does not break the
    // test. The next check is needed beside it: with no translation loaded both sides would read
    // "core" and agree.
    EXPECT_EQ(ZrStackLayerList::materialTypeName(kMaterialCore), QCoreApplication::translate("QObject", "core"));
    EXPECT_NE(ZrStackLayerList::materialTypeName(kMaterialCore), QStringLiteral("core"));
    t->SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(ZrStackLayerList::materialTypeName(kMaterialNoCore), QStringLiteral("no core"));
    // The known codes are 0 to 3; -1 and 4 are the first values outside on either side.
    EXPECT_EQ(ZrStackLayerList::materialTypeName(-1), QString());
    EXPECT_EQ(ZrStackLayerList::materialTypeName(4), QString());
}

TEST(MaterialFile, ChineseModelNamesReadBackAndTheFixtureIsGb18030)
{
    ASSERT_NE(QTextCodec::codecForName("GB18030"), nullptr);
    MaterialFolder f;
    const QString name = QString::fromUtf8("\u751f\u76caS1000-2");
    const QString text = QString::fromUtf8("\u578b\u53f7,\u539a\u5ea6,a,b,c,d\n") + name +
                         QString::fromUtf8(",0.10,0.035,0.035,4.2,\u65e0\u94c5 \u20ac\n");
    const QString path = f.Put(QStringLiteral("pp.csv"), text);
    // The file is not UTF-8: iconv reads it as GB18030 into the same text.
    EXPECT_NE(ReadBytes(path), text.toUtf8());
    // Qt's codec both writes and reads the fixture, so an error made in both directions would
    // cancel out. The iconv program is a second, independent decoder; it has to be on the PATH, as
    // waitForFinished also returns false when it cannot start.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GB18030"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), path});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), text);

    ZrStackLayerList list;
    ASSERT_TRUE(list.loadFile(path, true, kMaterialPp));
    ASSERT_EQ(list.layers().size(), 1);
    EXPECT_EQ(list.layers()[0].material_name, name);
    EXPECT_EQ(list.layers()[0].material_properties, QString::fromUtf8("\u65e0\u94c5 \u20ac"));
}

TEST(StackUpFile, TopLevelShapesAndBrokenFiles)
{
    QTemporaryDir temp;
    // Unlike a material file, a stack-up may be empty: valid JSON with an array or object on top
    // gives true even with no record. An object is not taken as a single layer, array items that
    // are not objects are passed over, and a file cut off after a complete layer yields none of
    // it.
    const struct {
        const char* what;
        QByteArray bytes;
        bool result;
        int records;
    } cases[] = {
        {"empty array", "[]", true, 0},
        {"object", "{}", true, 0},
        {"object with layers", "{\"layer_name\": \"L1\"}", true, 0},
        {"empty file", "", false, 0},
        {"not JSON", "layer_name,L1", false, 0},
        {"cut off", "[{\"layer_name\": \"L1\"},", false, 0},
        {"scalars skipped", "[\"L1\", 42, null, [1], {\"material_type\": \"1\"}]", true, 1},
        {"byte-order mark, CR LF", "\xEF\xBB\xBF[\r\n{\"layer_name\": \"L1\"}\r\n]\r\n", true, 1},
    };
    for (const auto& c : cases) {
        const QString path = temp.path() + QStringLiteral("/stack.json");
        WriteBytes(path, c.bytes);
        ZrStackLayerList list;
        // Starts with two records, more than any case expects, so the count also shows that
        // loading cleared the list, on failure too.
        list.setLayers({StackUpTemplate(), StackUpTemplate()});
        EXPECT_EQ(list.loadFile(path, false, kMaterialCore), c.result) << c.what;
        EXPECT_EQ(list.layers().size(), c.records) << c.what;
    }
    ZrStackLayerList missing;
    EXPECT_FALSE(missing.loadFile(temp.path() + QStringLiteral("/none.json"), false, 0));
}

TEST(StackUpFile, MissingOrNonStringKeysGiveEmptyFields)
{
    // Only JSON strings are taken over. The number 0.2, the null and the array are not converted,
    // so their fields stay empty just like absent keys, and the unknown key "extra" is ignored.
    ZrStackLayerList list;
    ASSERT_TRUE(list.fromJson(QString::fromUtf8(
        "[{\"material_type\": \"2\", \"dielectric_thick\": 0.2, \"material\": null, "
        "\"material_name\": \"\u82af\u677f\", \"extra\": \"x\", \"top_conductor_thick\": [\"0.035\"]}]")));
    ASSERT_EQ(list.layers().size(), 1);
    StackUpTemplate expected;
    expected.material_type = QStringLiteral("2");
    expected.material_name = QString::fromUtf8("\u82af\u677f");
    EXPECT_EQ(list.layers()[0], expected);
    // fromJson appends; a syntax error appends nothing.
    EXPECT_TRUE(list.fromJson(QStringLiteral("[{\"layer_name\": \"L2\"}]")));
    EXPECT_FALSE(list.fromJson(QStringLiteral("[{\"layer_name\": \"L3\"}")));
    ASSERT_EQ(list.layers().size(), 2);
    EXPECT_EQ(list.layers()[1].layer_name, QStringLiteral("L2"));
}

TEST(StackUpFile, WrittenListLoadsBackInOrderWithSortedKeysAndLfLineEnds)
{
    QTemporaryDir temp;
    // Mixes the four material types with named and unnamed rows and blank copper, so that a lost
    // order or a dropped empty field shows in the comparison.
    const QVector<StackUpTemplate> six = {
        Layer("L1", kMaterialCopper, "0", "0.035"),  Layer("", kMaterialPp, "0.12", ""),
        Layer("L2/L3", kMaterialCore, "0.5", "0.035"), Layer("", kMaterialNoCore, "0.3", "0"),
        Layer("", kMaterialPp, "0.075", ""),          Layer("L4", kMaterialCopper, "0", "0.018"),
    };
    ZrStackLayerList out;
    out.setLayers(six);
    // Neither folder exists yet, so writeTextFile has to create both; the file name is Chinese to
    // cover non-ASCII paths.
    const QString path = temp.path() + QStringLiteral("/new/folder/\u53e0\u5c42.json");
    ASSERT_TRUE(ZrStackLayerList::writeTextFile(path, out.toJson()));

    ZrStackLayerList in;
    ASSERT_TRUE(in.loadFile(path, false, 0));
    EXPECT_EQ(in.layers(), six);

    const QByteArray bytes = ReadBytes(path);
    EXPECT_FALSE(bytes.contains('\r'));
    // Pins the layout of the file: four-space indentation and the alphabetically first key at the
    // start of the record.
    EXPECT_TRUE(bytes.startsWith("[\n    {\n        \"bot_conductor_thick\": "));
    const QJsonArray array = QJsonDocument::fromJson(bytes).array();
    ASSERT_EQ(array.size(), 6);
    // Row 1 is an unnamed prepreg without copper, so its key list shows that blank fields are
    // written. QJsonObject sorts its keys itself, so this compares which keys exist; their order
    // in the file is seen in the prefix above.
    const QStringList keys = array.at(1).toObject().keys();
    EXPECT_EQ(keys, (QStringList{"bot_conductor_thick", "dielectric_constant", "dielectric_thick", "layer_name",
                                 "material", "material_name", "material_properties", "material_type",
                                 "top_conductor_thick"}));
    // Every key of every record, empty fields included.
    for (const QJsonValue& v : array) EXPECT_EQ(v.toObject().keys(), keys);
    // A missing key would give an undefined value, which differs from an empty string.
    EXPECT_EQ(array.at(1).toObject().value(QStringLiteral("layer_name")), QJsonValue(QString()));
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
}

TEST(StackUpFile, UnwritableTargetsGiveFalse)
{
    QTemporaryDir temp;
    // A file where the file's folder should be: the folder cannot be made.
    WriteBytes(temp.path() + QStringLiteral("/file"), "x");
    EXPECT_FALSE(ZrStackLayerList::writeTextFile(temp.path() + QStringLiteral("/file/stack.json"),
                                                 QStringLiteral("[]")));
    // A target that is a folder is not replaced.
    const QString folder = temp.path() + QStringLiteral("/dir.json");
    QDir().mkpath(folder);
    EXPECT_FALSE(ZrStackLayerList::writeTextFile(folder, QStringLiteral("[]")));
    // A failed write must leave what stood in the way as it was, here the folder and below the
    // one-byte file.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(ReadBytes(temp.path() + QStringLiteral("/file")), QByteArray("x"));
}
