/*
 * Drives the settings dialog as a user does, with clicks, typed keys and answered message boxes,
 * against a rule file in a temporary folder, and checks both what the form shows and what Save
 * writes. A test prepares the file, opens the dialog in one unit, edits boxes, saves and reads the
 * file back. The bridge joins the parts: it carries the program folder and the workspace, and
 * without it a load fails. Lengths are stored in millimetres and shown in the workspace's unit,
 * while ratios and counts pass through unchanged. The last test follows a saved file on to the
 * audit items built from it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <set>
#include <unistd.h>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/AuditItemBuilder.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditrules/ZrSystemConfigSettingDialog.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "rule_form_support.h"

namespace {

// Answers every message box that runs modally while it lives with the
// given button, keeping the texts.
class SettingsBoxAnswerer {
public:
    // A modal box runs an event loop of its own inside the call that opened it, so the test cannot
    // click it afterwards. The timer fires within that loop and clicks from there, which is why
    // the answerer must exist before the action that opens the box.
    explicit SettingsBoxAnswerer(QMessageBox::StandardButton answer)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no modal widget, or one that is no message box, the cast gives null and the
            // next tick tries again. A box without the wanted button is left open, so the call
            // that opened it does not return.
            if (!box || !box->button(answer)) return;
            // The text is taken before the click, as the click closes the box and may end its
            // life.
            m_texts.append(box->text().trimmed());
            box->button(answer)->click();
        });
        m_timer.start();
    }
    const QStringList& Texts() const { return m_texts; }

private:
    // The timer stops when the answerer is destroyed, so its scope decides which boxes it answers.
    QTimer m_timer;
    QStringList m_texts;
};

// The smallest frame of a rule file around a comma-separated list of entries, each of the form
// {"key": {...}}. Empty text gives an empty rule list.
QByteArray RuleText(const QByteArray& entries) { return "{\"ZiviDuzor\": {\"1oz\": [" + entries + "]}}"; }

// A document window's bridge with a program folder of its own and a
// workspace whose unit the test sets, and the dialog opened on it.
class RuleSettings : public ::testing::Test {
protected:
    // Nothing is loaded here, so that each test can first choose the file and the unit.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        workspace = ZrWorkspace::Create();
        bridge.workspace = workspace;
        bridge.appDir = folder.path();
        dialog = new ZrSystemConfigSettingDialog();
        dialog->winMsg = &bridge;
    }
    void TearDown() override
    {
        // The dialog points to the bridge and the bridge to the workspace, so the dialog goes
        // first.
        delete dialog;
        workspace->Release();
        // A test that took away the write permission may stop at an assertion before giving it
        // back. Without it QTemporaryDir could not remove the files in the folder.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString RuleFile() const { return folder.path() + QStringLiteral("/sys.json"); }
    void WriteRuleFile(const QByteArray& text) const
    {
        QFile file(RuleFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void CopyDefaults() const
    {
        // QFile::copy does not overwrite, so an earlier file has to go first.
        QFile::remove(RuleFile());
        ASSERT_TRUE(QFile::copy(QStringLiteral(":/data/sys_reset.json"), RuleFile()));
        // A file copied out of the Qt resources is read-only, so it is made writable for its
        // owner.
        QFile::setPermissions(RuleFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QByteArray Saved() const
    {
        // A missing file reads as empty bytes, the same as an empty one.
        QFile file(RuleFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Open(ZRUnitType unit)
    {
        // The unit comes first because loading converts the lengths for display. The return value
        // is ignored, so tests can also open the dialog without a file.
        workspace->SetCurUnitMode(unit);
        dialog->LoadConfig(false);
        dialog->show();
    }
    // Saves through the button; any message is answered with Ok.
    QStringList Save()
    {
        // The answerer must live during the click, since a message box opened by Save runs inside
        // mouseClick. An empty list means that Save raised no message. A disabled button ignores
        // the click, so the list is empty then too.
        SettingsBoxAnswerer answerer(QMessageBox::Ok);
        QTest::mouseClick(dialog->pushButton_2, Qt::LeftButton);
        return answerer.Texts();
    }
    static void Retype(QLineEdit* box, const QString& text)
    {
        // Selecting all and deleting leaves the box empty, and empty text then types nothing,
        // which is how a test gets an empty box. Real key events are sent because setText does not
        // raise textEdited.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static QJsonObject RuleOf(const QByteArray& text, const QString& key)
    {
        // The first entry with the key wins. A missing rule gives an empty object, on which
        // value("action").toInt(-1) returns -1, so callers can tell a missing rule from one
        // switched off with 0.
        for (const AuditRuleEntry& entry : parseAuditRules(text).entries)
            if (entry.key == key) return entry.rule;
        return QJsonObject();
    }
    // The entries of a rule file as Qt's parser reads them.
    static QJsonArray EntriesOf(const QByteArray& text)
    {
        // Goes around parseAuditRules, so the stored numbers are compared without trusting the
        // reader under test. If a level of the file is missing, the result is an empty array.
        return QJsonDocument::fromJson(text)
            .object()
            .value(QStringLiteral("ZiviDuzor"))
            .toObject()
            .value(QStringLiteral("1oz"))
            .toArray();
    }
    static QByteArray Resource()
    {
        QFile file(QStringLiteral(":/data/sys_reset.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    ZrWorkspace* workspace = nullptr;
    ZrWinMsg bridge;
    ZrSystemConfigSettingDialog* dialog = nullptr;
};

TEST_F(RuleSettings, DefaultsShowInEitherUnit)
{
    CopyDefaults();
    // One mil is 0.0254 mm, so 0.2032 mm shows as 8 and 1.6 mm as 62.9921. The display has six
    // significant digits.
    const struct {
        ZRUnitType unit;
        const char* unitText;
        const char* low;
        const char* up;
        const char* gen;
        const char* knife;
    } cases[] = {{ZR_UNIT_MM, "mm", "0.0990001", "0.124", "0.2032", "1.6"},
                 {ZR_UNIT_INCH, "mil", "3.89764", "4.88189", "8", "62.9921"}};
    // The same dialog loads twice, so the second pass also shows that texts and unit labels of the
    // first are replaced.
    for (const auto& c : cases) {
        workspace->SetCurUnitMode(c.unit);
        ASSERT_TRUE(dialog->LoadConfig(false));
        EXPECT_EQ(dialog->unitFlag, c.unit == ZR_UNIT_MM ? 1 : 0);
        EXPECT_EQ(dialog->MinLineWidth_low->text(), QLatin1String(c.low));
        EXPECT_EQ(dialog->MinLineWidth_up->text(), QLatin1String(c.up));
        EXPECT_EQ(dialog->MinLineWidth_gen->text(), QLatin1String(c.gen));
        EXPECT_EQ(dialog->lineEdit_first_knife->text(), QLatin1String(c.knife));
        // Ratios and counts are never converted.
        EXPECT_EQ(dialog->DrlDensity_gen->text(), QStringLiteral("120000"));
        EXPECT_EQ(dialog->Aperture_thicknessratio_low->text(), QStringLiteral("10"));
        EXPECT_EQ(dialog->Aperture_thicknessratio_gen->text(), QStringLiteral("8"));
        EXPECT_EQ(dialog->TestPoint_gen->text(), QStringLiteral("9999"));
        // This box shows the "gen" of HoleToHole, a length: 0.3048 / 0.0254 = 12.
        EXPECT_EQ(dialog->sameNetVia_up->text(), c.unit == ZR_UNIT_MM ? QStringLiteral("0.3048") : QStringLiteral("12"));
        for (const QString& name : ruleform::UnitLabelNames())
            EXPECT_EQ(dialog->findChild<QLabel*>(name)->text(), QLatin1String(c.unitText)) << qPrintable(name);
        for (const ZrRuleSwitch& s : zrRuleSwitches()) {
            EXPECT_TRUE((dialog->*s.yes)->isChecked()) << s.item;
            EXPECT_FALSE((dialog->*s.no)->isChecked()) << s.item;
        }
    }
    EXPECT_TRUE(dialog->pushButton_2->isEnabled());
}

// A picture of the dialog opened on the defaults in an inch workspace.
TEST_F(RuleSettings, ScreenshotOfTheLoadedDefaults)
{
    // Font and style sheet are set before the dialog is shown, so that the pictures have the
    // application's look.
    ZrApp::GetInstance()->InitFont();
    ZrApp::GetInstance()->InitStyleSheet();
    CopyDefaults();
    Open(ZR_UNIT_INCH);
    // Waits until the window is really on the screen before taking the picture, and stops the test
    // if that does not happen in time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, eventwaits::kHangMs));
    const QString folderPath = QString::fromUtf8(PELLORA_SCREENSHOT_DIR);
    EXPECT_TRUE(dialog->grab().save(folderPath + QStringLiteral("/ZrSystemConfigSettingLoaded.png")));
    // The scroll bar limits the value to its own maximum, so 1200 is no fixed position on a
    // shorter form. Pending events are handled before the second picture so that it shows the
    // scrolled contents.
    dialog->scrollArea->verticalScrollBar()->setValue(1200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(folderPath + QStringLiteral("/ZrSystemConfigSettingLoadedScrolled.png")));
}

// Loader rules: the second of two entries wins, unknown and box-less keys
// change nothing, a missing rule keeps its widgets, a bad field shows 0 and a
// missing or odd "action" selects No.
TEST_F(RuleSettings, LoadingFollowsTheFileEntryByEntry)
{
    CopyDefaults();
    Open(ZR_UNIT_MM);
    // No number from a file could show as this word, so finding it later proves that the load did
    // not touch the box.
    dialog->Slot_minslot_low->setText(QStringLiteral("kept"));
    // HalfHole and BlindHole carry 9 under field names that SpecialHole also has, and no box may
    // show that 9. SpecialHole has the text "x" for one number, lacks another and has no "action".
    // HoleToHole gives its "action" as the text "1" instead of a number.
    WriteRuleFile(RuleText(R"({"MinLineWidth": {"action": 1, "low": 0.1, "up": 0.2, "gen": 0.3}},
        {"MinLineWidth": {"action": 0, "low": 0.4, "up": 0.5, "gen": 0.6}},
        {"HalfHole": {"action": 0, "halfhole": 9}}, {"BlindHole": {"action": 0, "blindhole": 9}},
        {"SpecialHole": {"halfhole": "x", "blindhole": 0.2}},
        {"GridSearch": {"action": 1, "lineWidth_gen": 0.3, "lineSpace_gen": 0.4}},
        {"HoleToHole": {"action": "1", "gen": 0.5, "sameNetVia": 0.25}},
        {"PCBSize": {"action": 0}}, {"Unknown": {"action": 1}})"));
    ASSERT_TRUE(dialog->LoadConfig(false));
    EXPECT_EQ(dialog->MinLineWidth_low->text(), QStringLiteral("0.4"));
    EXPECT_EQ(dialog->MinLineWidth_gen->text(), QStringLiteral("0.6"));
    EXPECT_TRUE(dialog->MinLineWidth_no->isChecked());
    // "x" is no number and shows as 0, and so does the distance that the entry lacks, while the
    // 0.2 between them is loaded normally.
    EXPECT_EQ(dialog->halfhole_low_2->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->blindhole_gen_2->text(), QStringLiteral("0.2"));
    EXPECT_EQ(dialog->blind_distance_gen_2->text(), QStringLiteral("0"));
    EXPECT_TRUE(dialog->Special_Hole_no_3->isChecked());
    EXPECT_EQ(dialog->GridSearch_lineWidth_gen->text(), QStringLiteral("0.3"));
    EXPECT_EQ(dialog->GridSearch_lineSpace_gen->text(), QStringLiteral("0.4"));
    // The box named up shows "gen", and the one named low shows "sameNetVia".
    EXPECT_EQ(dialog->sameNetVia_up->text(), QStringLiteral("0.5"));
    EXPECT_EQ(dialog->sameNetVia_low->text(), QStringLiteral("0.25"));
    EXPECT_TRUE(dialog->HoleToHole_no->isChecked());
    // Rules the file lacks keep what they showed.
    EXPECT_EQ(dialog->Slot_minslot_low->text(), QStringLiteral("kept"));
    EXPECT_TRUE(dialog->Slot_yes->isChecked());
    EXPECT_EQ(dialog->lineEdit_marker_points->text(), QStringLiteral("2"));
}

TEST_F(RuleSettings, FailedLoadsChangeNothing)
{
    // No bridge yet, then no file: the form stays empty and Save disabled.
    dialog->winMsg = nullptr;
    // Without the bridge there is neither a folder nor a unit to read, so the load just returns
    // false.
    EXPECT_FALSE(dialog->LoadConfig(false));
    dialog->winMsg = &bridge;
    workspace->SetCurUnitMode(ZR_UNIT_MM);
    // The unit comes from the workspace and not from the file, so it is taken over even though the
    // load fails.
    EXPECT_FALSE(dialog->LoadConfig(false));
    EXPECT_EQ(dialog->unitFlag, 1);
    EXPECT_EQ(dialog->unit_label->text(), QStringLiteral("mm"));
    EXPECT_TRUE(dialog->MinLineWidth_low->text().isEmpty());
    EXPECT_FALSE(dialog->pushButton_2->isEnabled());
    // A damaged rule file loads as far as it is sound, the rest from the
    // defaults; the user is told once about the file, and Save writes it
    // whole again.
    SettingsBoxAnswerer boxes(QMessageBox::Ok);
    // The first text is no JSON at all, the second is sound JSON without its "1oz" list. Both end
    // in a filled form and an enabled Save button.
    for (const QByteArray& text : {QByteArray("not json"), QByteArray("{\"ZiviDuzor\": {}}")}) {
        WriteRuleFile(text);
        EXPECT_TRUE(dialog->LoadConfig(false));
        EXPECT_FALSE(dialog->MinLineWidth_low->text().isEmpty());
        EXPECT_TRUE(dialog->MinLineWidth_yes->isChecked() || dialog->MinLineWidth_no->isChecked());
        EXPECT_TRUE(dialog->pushButton_2->isEnabled());
    }
    // Two loads of damaged files, one message: the second load stays silent.
    EXPECT_EQ(boxes.Texts().size(), 1);
    dialog->show();
    // Both answerers are alive during this Save. They give the same answer, so it does not matter
    // which one clicks.
    Save();
    EXPECT_EQ(parseAuditRules(Saved()).status, AuditRuleStatus::Read);
}

TEST_F(RuleSettings, ResetLoadsTheDefaultsOnlyOnYesAndWritesNothing)
{
    // Differs from the defaults in its numbers and its switch, so that the form shows which of the
    // two sources it was filled from.
    const QByteArray mine = RuleText(R"({"MinLineWidth": {"action": 0, "low": 0.3, "up": 0.4, "gen": 0.5}})");
    WriteRuleFile(mine);
    Open(ZR_UNIT_MM);
    {
        // Each answerer has its own block. If the No one were still alive, both would compete for
        // the second question.
        SettingsBoxAnswerer no(QMessageBox::No);
        QTest::mouseClick(dialog->pushButton_reset, Qt::LeftButton);
        EXPECT_EQ(no.Texts(), QStringList{QStringLiteral("Reset the default configuration?")});
    }
    EXPECT_EQ(dialog->MinLineWidth_low->text(), QStringLiteral("0.3"));
    {
        SettingsBoxAnswerer yes(QMessageBox::Yes);
        // Reset reads the unit anew: the dialog was opened in millimetres, and after the reset it
        // shows 3.89764 mil for the default.
        workspace->SetCurUnitMode(ZR_UNIT_INCH);
        QTest::mouseClick(dialog->pushButton_reset, Qt::LeftButton);
        EXPECT_EQ(yes.Texts().size(), 1);
    }
    EXPECT_EQ(dialog->unitFlag, 0);
    EXPECT_EQ(dialog->MinLineWidth_low->text(), QStringLiteral("3.89764"));
    EXPECT_TRUE(dialog->MinLineWidth_yes->isChecked());
    // Reset fills the form and leaves the file alone until Save.
    EXPECT_EQ(Saved(), mine);
    // Cancel, then the next opening shows the file again.
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Saved(), mine);
    // Opening reads the file again, which drops the defaults that the reset had put into the
    // boxes.
    Open(ZR_UNIT_MM);
    EXPECT_EQ(dialog->MinLineWidth_low->text(), QStringLiteral("0.3"));
    EXPECT_TRUE(dialog->MinLineWidth_no->isChecked());
}

TEST_F(RuleSettings, SaveConvertsTypedLengthsAndKeepsRatiosAsTyped)
{
    // 8 mil are 8 * 0.0254 = 0.2032 mm, and 0.2 typed in millimetres is stored as it is. " 1e1 "
    // is 10 mil, or 0.254 mm, so blanks around a number and an exponent are accepted.
    const struct {
        ZRUnitType unit;
        const char* typed;
        double gen;
    } cases[] = {{ZR_UNIT_INCH, "8", 0.2032}, {ZR_UNIT_MM, "0.2", 0.2}, {ZR_UNIT_INCH, " 1e1 ", 0.254}};
    for (const auto& c : cases) {
        CopyDefaults();
        Open(c.unit);
        Retype(dialog->MinLineWidth_gen, QLatin1String(c.typed));
        // The ratios and counts are typed the same way in both units and must be stored as typed.
        Retype(dialog->slotRatio_up, QStringLiteral("2.5"));
        Retype(dialog->Aperture_thicknessratio_low, QStringLiteral("12"));
        Retype(dialog->DrlDensity_gen, QStringLiteral("150000"));
        Retype(dialog->GoldAreaRatio_gen, QStringLiteral("0.3"));
        Retype(dialog->TestPoint_gen, QStringLiteral("500"));
        dialog->SquareHole_no->click();
        EXPECT_TRUE(Save().isEmpty()) << c.typed;
        // A successful save closes the dialog, and the next case opens it again.
        EXPECT_FALSE(dialog->isVisible());
        const QByteArray saved = Saved();
        // The converted length allows for rounding in the last digits. The unconverted numbers
        // below must be exactly equal.
        EXPECT_DOUBLE_EQ(RuleOf(saved, "MinLineWidth").value("gen").toDouble(), c.gen) << c.typed;
        EXPECT_EQ(RuleOf(saved, "Slot").value("slotRatio_up").toDouble(), 2.5);
        // Typed into the box named low, stored as the upper ratio.
        EXPECT_EQ(RuleOf(saved, "Aperture").value("thicknessRatio_up").toDouble(), 12.0);
        EXPECT_EQ(RuleOf(saved, "DrlDensity").value("density").toDouble(), 150000.0);
        EXPECT_EQ(RuleOf(saved, "GoldAreaRatio").value("goldAreaRate").toDouble(), 0.3);
        EXPECT_EQ(RuleOf(saved, "TestPoint").value("testPointCount").toDouble(), 500.0);
        EXPECT_EQ(RuleOf(saved, "SquareHole").value("action").toInt(-1), 0);
        EXPECT_EQ(RuleOf(saved, "MinLineWidth").value("action").toInt(-1), 1);
    }
}

// Loading the defaults and saving them unchanged, in either unit, gives the
// same 30 entries with the same numbers: untouched boxes keep the loaded
// millimetres instead of their six-digit display.
TEST_F(RuleSettings, RoundTripKeepsEveryStoredNumber)
{
    const QJsonArray resource = EntriesOf(Resource());
    ASSERT_EQ(resource.size(), 30);
    // The first pass starts from the defaults, the second from the file that the first one saved,
    // so a small drift would show at the latest there. The knife length shows as 62.9921 mil, and
    // reading that text back would give 1.59999934 mm instead of 1.6.
    for (ZRUnitType unit : {ZR_UNIT_MM, ZR_UNIT_INCH}) {
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0) CopyDefaults();
            Open(unit);
            EXPECT_TRUE(Save().isEmpty());
            EXPECT_EQ(EntriesOf(Saved()), resource) << "unit " << unit << " pass " << pass;
        }
    }
    // The rule reader sees the same.
    const AuditRuleList saved = readAuditRules(RuleFile());
    const AuditRuleList builtin = readAuditRules(QStringLiteral(":/data/sys_reset.json"));
    // Asserted because the loop uses one index for both lists.
    ASSERT_EQ(saved.entries.size(), builtin.entries.size());
    for (int i = 0; i < saved.entries.size(); ++i) {
        EXPECT_EQ(saved.entries[i].key, builtin.entries[i].key);
        EXPECT_EQ(saved.entries[i].rule, builtin.entries[i].rule) << qPrintable(saved.entries[i].key);
    }
}

// Whatever the old file held, the new one holds the 30 rules in the order of
// the defaults, "PCBSize" switched on and the hidden switches as loaded.
TEST_F(RuleSettings, SaveWritesTheThirtyRulesInTheirOrder)
{
    QByteArray old = Resource();
    QJsonObject root = QJsonDocument::fromJson(old).object();
    QJsonObject board = root.value("ZiviDuzor").toObject();
    QJsonArray entries;
    // Prepending turns the order around, so a saved file in the right order cannot have taken it
    // from the old one.
    for (const QJsonValue& entry : board.value("1oz").toArray()) entries.prepend(entry);
    // A rule without limits left out: it is saved switched off.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].toObject().contains("SquareHole")) entries.removeAt(i--);
    // An unknown rule and a second "PCBSize" that is switched off. The first must vanish and the
    // second must not keep the saved "PCBSize" from being on.
    entries.append(QJsonObject{{"Extra", QJsonObject{{"action", 1}}}});
    entries.append(QJsonObject{{"PCBSize", QJsonObject{{"action", 0}}}});
    // Switches three rules off. Each entry is replaced as a whole because reading from a
    // QJsonArray gives a copy, and changing that would leave the array as it was.
    for (int i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries[i].toObject();
        const QString key = entry.begin().key();
        if (key == "TypesDevices" || key == "tag_number" || key == "StandardsCheck")
            entries[i] = QJsonObject{{key, QJsonObject{{"action", 0}}}};
    }
    // The changed list goes back level by level, since the objects taken out above are copies too.
    // "2oz" and "other" are extra keys that the saved file must no longer have.
    board.insert("1oz", entries);
    board.insert("2oz", QJsonArray{QJsonObject{{"MinLineWidth", QJsonObject{{"action", 1}}}}});
    root.insert("ZiviDuzor", board);
    root.insert("other", 1);
    WriteRuleFile(QJsonDocument(root).toJson());
    Open(ZR_UNIT_INCH);
    EXPECT_TRUE(dialog->tag_number_no_3->isChecked());
    EXPECT_TRUE(dialog->Specification_yes_2->isChecked());
    EXPECT_TRUE(Save().isEmpty());

    const QByteArray saved = Saved();
    const QJsonObject savedRoot = QJsonDocument::fromJson(saved).object();
    // Save writes a new document instead of editing the old one, so "1oz" is the sole key left
    // beside its parent.
    EXPECT_EQ(savedRoot.keys(), QStringList{"ZiviDuzor"});
    EXPECT_EQ(savedRoot.value("ZiviDuzor").toObject().keys(), QStringList{"1oz"});
    QStringList keys;
    for (const AuditRuleEntry& entry : parseAuditRules(saved).entries) keys.append(entry.key);
    QStringList expected;
    for (const auto& entry : ruleform::BuiltinEntries()) expected.append(entry.first);
    EXPECT_EQ(keys, expected);
    // The whole object is compared: "PCBSize" has its switch and no further field.
    EXPECT_EQ(RuleOf(saved, "PCBSize"), (QJsonObject{{"action", 1}}));
    for (const char* off : {"TypesDevices", "tag_number", "StandardsCheck", "SquareHole"})
        EXPECT_EQ(RuleOf(saved, off).value("action").toInt(-1), 0) << off;
    for (const char* on : {"Specification", "Package_inspection", "Dosage_check", "Material_code"})
        EXPECT_EQ(RuleOf(saved, on).value("action").toInt(-1), 1) << on;
    EXPECT_TRUE(saved.endsWith("}\n"));
}

// The BOM value check's switch under its key "Specification", and under
// "Value_check", which earlier builds wrote: read, edited and saved, it is
// "Specification" again; a file with both keeps the "Specification" entry.
TEST_F(RuleSettings, TheValueCheckIsSavedUnderSpecificationWhateverKeyItWasReadFrom)
{
    // The built-in rules with the value check's entry under the keys given.
    const auto rulesWith = [](const QStringList& keys) {
        // Copies the defaults and puts the given keys in the place of the value check's entry, so
        // the other rules keep their contents and order.
        QJsonArray entries;
        for (const QJsonValue& entry : EntriesOf(Resource())) {
            if (!entry.toObject().contains(QStringLiteral("Specification"))) {
                entries.append(entry);
                continue;
            }
            // The first key says 0; a second one (the one to drop) says 1.
            for (int i = 0; i < keys.size(); ++i)
                entries.append(QJsonObject{{keys[i], QJsonObject{{"action", i == 0 ? 0 : 1}}}});
        }
        return QJsonDocument(QJsonObject{{"ZiviDuzor", QJsonObject{{"1oz", entries}}}}).toJson();
    };
    const struct {
        const char* name;
        QStringList keys;
    } cases[] = {
        {"Specification", {"Specification"}},
        {"Value_check", {"Value_check"}},
        {"both", {"Specification", "Value_check"}},
    };
    for (const auto& c : cases) {
        WriteRuleFile(rulesWith(c.keys));
        Open(ZR_UNIT_MM);
        // The first key says 0 in all three cases. If the second key won in the case "both", its 1
        // would select Yes.
        EXPECT_TRUE(dialog->Specification_no_2->isChecked()) << c.name;
        // The opposite of what was loaded, so the 1 found after saving comes from the form.
        dialog->Specification_yes_2->setChecked(true);
        EXPECT_TRUE(Save().isEmpty()) << c.name;
        const QByteArray saved = Saved();
        QStringList keys;
        for (const AuditRuleEntry& entry : parseAuditRules(saved).entries) keys.append(entry.key);
        EXPECT_EQ(keys.count(QStringLiteral("Specification")), 1) << c.name;
        EXPECT_FALSE(keys.contains(QStringLiteral("Value_check"))) << c.name;
        EXPECT_EQ(RuleOf(saved, "Specification").value("action").toInt(-1), 1) << c.name;
        // The raw text is searched too, which rules the old key out even if the reader should
        // rename it.
        EXPECT_FALSE(saved.contains("Value_check")) << c.name;
    }
}

TEST_F(RuleSettings, NoFileYetResetThenSaveCreatesTheDefaults)
{
    // There is no file, so the load fails and Save stays disabled, which keeps an empty form from
    // being written.
    Open(ZR_UNIT_INCH);
    EXPECT_FALSE(dialog->pushButton_2->isEnabled());
    {
        SettingsBoxAnswerer yes(QMessageBox::Yes);
        QTest::mouseClick(dialog->pushButton_reset, Qt::LeftButton);
    }
    // The reset has filled the form from the built-in rules and so enables Save, yet no file
    // exists until Save is clicked.
    EXPECT_TRUE(dialog->pushButton_2->isEnabled());
    EXPECT_FALSE(QFile::exists(RuleFile()));
    EXPECT_TRUE(Save().isEmpty());
    // Saved from an inch display, the stored numbers still equal the defaults exactly.
    EXPECT_EQ(EntriesOf(Saved()), EntriesOf(Resource()));
}

TEST_F(RuleSettings, BoxWithoutANumberRefusesTheSave)
{
    for (const char* bad : {"", "abc", "1,5", "0.2mm", "inf", "nan"}) {
        CopyDefaults();
        const QByteArray before = Saved();
        Open(ZR_UNIT_MM);
        Retype(dialog->GridSearch_lineSpace_up, QLatin1String(bad));
        const QStringList texts = Save();
        ASSERT_EQ(texts.size(), 1) << bad;
        // The message names both the rule and the field, as "lineSpace_up" alone would not say
        // which group to look in.
        EXPECT_TRUE(texts[0].contains(QStringLiteral("GridSearch")) && texts[0].contains(QStringLiteral("lineSpace_up")))
            << qPrintable(texts[0]);
        EXPECT_TRUE(dialog->isVisible()) << bad;
        EXPECT_EQ(Saved(), before) << bad;
        // The focus moves to the refused box, so the user can correct it at once. The dialog stays
        // open and the file keeps its bytes.
        EXPECT_EQ(dialog->focusWidget(), dialog->GridSearch_lineSpace_up) << bad;
    }
}

TEST_F(RuleSettings, UnwritableFolderIsReportedAndTheOldFileKept)
{
    // Root may write regardless of the permission bits, so the save would succeed there.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    CopyDefaults();
    const QByteArray before = Saved();
    Open(ZR_UNIT_MM);
    Retype(dialog->MinLineWidth_gen, QStringLiteral("0.3"));
    // The folder can still be read and entered, but no file can be created or renamed in it. The
    // rule file itself stays writable, so a save that wrote it in place would go through and fail
    // this test.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QStringList texts = Save();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(RuleFile())) << qPrintable(texts[0]);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Saved(), before);
    // Hidden files are listed too, so that a temporary file left over from the failed save would
    // be noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sys.json"});
    // Once the folder is writable again the same form saves.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The failed save has kept the typed 0.3 in the form, and it is written now without being
    // typed again.
    EXPECT_TRUE(Save().isEmpty());
    EXPECT_EQ(RuleOf(Saved(), "MinLineWidth").value("gen").toDouble(), 0.3);
}

// A rule file that cannot be replaced (here a folder of that name, which
// stops root too) is reported and the dialog stays open.
TEST_F(RuleSettings, RuleFileThatCannotBeReplacedIsReported)
{
    CopyDefaults();
    Open(ZR_UNIT_MM);
    // The file is removed only after loading, because Save needs a loaded form to be enabled.
    ASSERT_TRUE(QFile::remove(RuleFile()));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sys.json")));
    const QStringList texts = Save();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(RuleFile())) << qPrintable(texts[0]);
    EXPECT_TRUE(dialog->isVisible());
    // The folder in the way is still there, so the failed save did not clear it aside.
    EXPECT_TRUE(QFileInfo(RuleFile()).isDir());
}

// The saved file switches on exactly the items a run builds.
TEST_F(RuleSettings, SavedSwitchesDecideTheItemsOfARun)
{
    CopyDefaults();
    Open(ZR_UNIT_MM);
    for (QRadioButton* off : {dialog->MinLineSpace_no, dialog->PadWidth_no, dialog->HoleToLine_no, dialog->IPCComparison_no})
        off->click();
    EXPECT_TRUE(Save().isEmpty());
    const AuditRuleList rules = readAuditRules(RuleFile());
    // The keys that should give an item: switched on in the saved file and not among the rules
    // that stand for no item.
    std::set<QString> expected;
    for (const AuditRuleEntry& entry : rules.entries)
        if (auditRuleEnabled(entry.rule) && !isNonItemRuleKey(entry.key)) expected.insert(entry.key);
    EXPECT_EQ(expected.count("MinLineSpace") + expected.count("PadWidth") + expected.count("HoleToLine"), 0u);
    EXPECT_EQ(expected.count("MinLineWidth"), 1u);

    // The registry has to be filled before items are created, and the lookup further down reads it
    // too.
    registerAuditItems();
    ZrAuditContext context;
    AuditItemList items = createAuditItems(rules, &context, QStringLiteral("en"));
    std::set<QString> built;
    for (ZrAuditItem* item : items.items) built.insert(item->key);
    // Built without the window's language but from the same rules, this list must be equally long.
    AuditItemList headless = createHeadlessAuditItems(rules, &context, folder.path());
    EXPECT_EQ(headless.items.size(), items.items.size());
    // The lists do not delete their items here, so the test does, after the keys and sizes have
    // been read.
    for (ZrAuditItem* item : items.items) delete item;
    for (ZrAuditItem* item : headless.items) delete item;
    // A rule can be switched on without an item being registered for its key. Such keys are taken
    // out before the comparison.
    std::set<QString> registered;
    for (const QString& key : expected)
        if (auditItemRegistry.value(key)) registered.insert(key);
    EXPECT_EQ(built, registered);
    // Two empty sets would be equal as well, so this makes sure that the comparison had something
    // to compare.
    EXPECT_FALSE(built.empty());
    EXPECT_EQ(built.count("MinLineSpace"), 0u);
}

}  // namespace
