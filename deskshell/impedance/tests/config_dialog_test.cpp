/*
 * Drives the impedance settings dialog through its widgets and checks three results of pressing
 * OK: the constants held in memory, the change signal and the contents of basic.json. Each fixture
 * clears basic.json from the shared data folder, then creates the dialog; a test may lay out its
 * own file before calling loadSetting(), which fills the fields in the chosen unit. Input that is
 * not a number stops the apply before anything changes, whereas a failed save is reported after
 * the new values have been taken. Signal spies and the message box answerer have to exist before
 * the click they observe.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "deskshell/impedance/zrImpedanceConfigSetting.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrTranslate.h"
#include "impedance_test_support.h"

namespace {

// A calculator stand-in holding the dialog, with basic.json of the data
// folder laid out per test.
struct DialogFixture {
    DialogFixture()
    {
        ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
        if (ZrApp::GetInstance()->GetDataPath().isEmpty()) ZrApp::GetInstance()->InitDataFolder();
        QDir folder(ZrApp::GetInstance()->GetDataPath());
        // remove() deals with a file and rmdir() with an empty folder, so both forms in which a
        // test may leave basic.json are cleared.
        QFile::remove(Basic());
        QFile::remove(Basic() + QStringLiteral(".bad"));
        folder.rmdir(QStringLiteral("basic.json"));
        dialog = new zrImpedanceConfigSetting(&calculator);
    }
    ~DialogFixture()
    {
        // The folder made by the failed-save test is removed here, and write permission is given
        // back. Without that, later fixtures in the same process could not write their settings.
        QDir(ZrApp::GetInstance()->GetDataPath()).rmdir(QStringLiteral("basic.json"));
        QFile::setPermissions(ZrApp::GetInstance()->GetDataPath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    static QString Basic() { return ZrApp::GetInstance()->GetDataPath() + QStringLiteral("/basic.json"); }
    // Gives null for an unknown object name, which Text() and Retype() do not check.
    QLineEdit* Edit(const char* name) const { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    QString Text(const char* name) const { return Edit(name)->text(); }
    // Goes through key events as a user would, so validators and edit signals take part; setText()
    // would bypass a validator.
    void Retype(const char* name, const QString& text) const
    {
        QLineEdit* edit = Edit(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void ClickOk() const
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("pushButtonOK")), Qt::LeftButton);
    }

    // Owns the dialog as its Qt parent, so the fixture never deletes the dialog itself.
    QWidget calculator;
    zrImpedanceConfigSetting* dialog = nullptr;  // a child of the calculator
};

// Has no impedance_config section, so a successful OK has to add one. It is also compared byte for
// byte where the file must stay untouched.
const char kShippedBasic[] = "{\n    \"Cache_path\": \"\",\n    \"Cache_time\": 2,\n    \"Language\": \"en\"\n}\n";

}  // namespace

TEST(ConfigDialog, FormRowsTabOrderAndHiddenEtchFactor)
{
    // The program's font and style sheet, so that the picture below shows
    // the dialog as the program does.
    ZrApp::GetInstance()->InitFont();
    // Font and style sheet are set before the fixture creates the dialog, as they affect its look
    // and layout.
    ZrApp::GetInstance()->InitStyleSheet();
    DialogFixture f;
    zrImpedanceConfigSetting& d = *f.dialog;
    EXPECT_EQ(d.parent(), &f.calculator);
    EXPECT_EQ(d.objectName(), QStringLiteral("zrImpedanceConfigSetting"));
    EXPECT_EQ(d.size(), QSize(277, 273));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Config Setting"));
    EXPECT_EQ(d.unit(), 1);
    d.loadSetting(1);
    // isVisible() is true only once the dialog itself is shown, so the visibility checks below
    // depend on this.
    d.show();
    QCoreApplication::processEvents();

    // The index in this table is at once the grid row and the position in the tab order, so a new
    // field must be inserted at its place in both.
    const struct {
        const char* label;
        const char* edit;
        const char* text;
    } rows[] = {
        {"label", "lineEditEtchFactor", "Lower Trace Width Etch Factor"},
        {"label_2", "lineEditEr1", "Substrate 1 Dielectric Er1"},
        {"label_3", "lineEditEr2", "Substrate 1 Dielectric Er2"},
        {"label_4", "lineEditCEr", "Coating Dielectric CEr"},
        {"label_5", "lineEditC1", "Coating Above Substrate C1"},
        {"label_6", "lineEditC2", "Coating Above Trace C2"},
        {"label_7", "lineEditC3", "Coating Between Traces C3"},
        {"label_8", "lineEditCopperRate", "Residual Copper Rate(%)"},
    };
    auto* grid = d.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    ASSERT_NE(grid, nullptr);
    // Hidden widgets stay in the focus chain, so the walk can begin at the hidden etch factor
    // field.
    QWidget* focus = f.Edit("lineEditEtchFactor");
    for (int row = 0; row < 8; ++row) {
        auto* label = d.findChild<QLabel*>(QLatin1String(rows[row].label));
        QLineEdit* edit = f.Edit(rows[row].edit);
        ASSERT_TRUE(label && edit) << row;
        int r = -1, c = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(label), &r, &c, &rs, &cs);
        // QPoint takes x first, so the column comes before the row: label_4 is expected at (0, 3).
        EXPECT_EQ(QPoint(c, r), QPoint(0, row)) << rows[row].label;
        grid->getItemPosition(grid->indexOf(edit), &r, &c, &rs, &cs);
        EXPECT_EQ(QPoint(c, r), QPoint(1, row)) << rows[row].edit;
        EXPECT_EQ(label->text(), QString::fromUtf8(rows[row].text));
        // Row 0, the etch factor, is the only hidden one, yet it keeps its grid row and its value.
        EXPECT_EQ(label->isVisible(), row != 0) << row;
        EXPECT_EQ(edit->isVisible(), row != 0) << row;
        EXPECT_EQ(focus, edit) << "tab order at row " << row;
        focus = focus->nextInFocusChain();
        // Labels and other widgets also sit in the chain and are skipped. Stopping at push buttons
        // too lets the walk end on OK after the eighth field.
        while (focus && !qobject_cast<QLineEdit*>(focus) && !qobject_cast<QPushButton*>(focus))
            focus = focus->nextInFocusChain();
    }
    auto* ok = d.findChild<QPushButton*>(QStringLiteral("pushButtonOK"));
    EXPECT_EQ(focus, ok);
    EXPECT_EQ(ok->width(), 75);
    // A push button in a dialog is auto-default unless told otherwise, and Return in a field could
    // then trigger it.
    EXPECT_FALSE(ok->autoDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));

    // A picture of the dialog for a look by eye.
    d.grab().save(QString::fromUtf8(PELLORA_SCREENSHOT_DIR) + QStringLiteral("/zrImpedanceConfigSetting.png"));
}

TEST(ConfigDialog, LengthsShowInTheUnitAndGoBackUnchanged)
{
    // Unit 0 is mil: 0.0127 mm / 0.0254 = 0.5 and 0.0203 / 0.0254 = 0.7992. Units 1 and 2 both
    // show the stored millimetre figures.
    const struct {
        int unit;
        const char* etch;
        const char* c1;
        const char* c2;
    } cases[] = {{0, "0.5000", "0.7992", "0.5984"}, {1, "0.0127", "0.0203", "0.0152"}, {2, "0.0127", "0.0203", "0.0152"}};
    for (const auto& c : cases) {
        // A new fixture per unit removes the file saved by the previous round, so each round
        // starts from the defaults.
        DialogFixture f;
        f.dialog->loadSetting(c.unit);
        EXPECT_EQ(f.Text("lineEditEtchFactor"), QString::fromLatin1(c.etch)) << c.unit;
        EXPECT_EQ(f.Text("lineEditC1"), QString::fromLatin1(c.c1)) << c.unit;
        EXPECT_EQ(f.Text("lineEditC2"), QString::fromLatin1(c.c2)) << c.unit;
        EXPECT_EQ(f.Text("lineEditC3"), QString::fromLatin1(c.c1)) << c.unit;
        // Dielectric constants and the copper rate are not lengths and read the same in each unit.
        EXPECT_EQ(f.Text("lineEditEr1"), QStringLiteral("4.2000"));
        EXPECT_EQ(f.Text("lineEditCEr"), QStringLiteral("3.5000"));
        EXPECT_EQ(f.Text("lineEditCopperRate"), QStringLiteral("70.00"));
        f.dialog->show();
        f.ClickOk();
        EXPECT_FALSE(f.dialog->isVisible());
        // The defaults come back as they were written, the hidden one too.
        EXPECT_EQ(ImpStoredConstant(f.Basic(), "C1"), QStringLiteral("0.0203")) << c.unit;
        EXPECT_EQ(ImpStoredConstant(f.Basic(), "C2"), QStringLiteral("0.0152")) << c.unit;
        EXPECT_EQ(ImpStoredConstant(f.Basic(), "etch_factor"), QStringLiteral("0.0127")) << c.unit;
        EXPECT_EQ(ImpStoredConstant(f.Basic(), "copper_rate"), QStringLiteral("70.00")) << c.unit;
    }
}

TEST(ConfigDialog, TypedValuesAreTakenAndEmptyFieldsKeepTheirConstant)
{
    DialogFixture f;
    // Er1 differs from its default of 4.2, so the test can tell "keeps the loaded value" from
    // "falls back to the default". The etch factor of 0.0254 mm is exactly 1 mil.
    WriteBytes(f.Basic(), "{\"impedance_config\": {\"Er1\": \"3.8000\", \"etch_factor\": \"0.0254\"}}");
    f.dialog->loadSetting(0);
    EXPECT_EQ(f.Text("lineEditEtchFactor"), QStringLiteral("1.0000"));
    f.Edit("lineEditEr1")->clear();
    f.Retype("lineEditCEr", QStringLiteral("3.3"));
    f.Retype("lineEditC1", QStringLiteral("1"));  // mil
    f.Retype("lineEditCopperRate", QStringLiteral("55.555"));
    // Created after loadSetting(), so it counts only what OK emits.
    QSignalSpy changed(f.dialog, &zrImpedanceConfigSetting::configurationChange);
    f.ClickOk();
    // One signal covers the whole apply, however many fields were edited.
    EXPECT_EQ(changed.count(), 1);
    const ImpedanceConfig& c = f.dialog->config();
    EXPECT_DOUBLE_EQ(c.Er1, 3.8);
    EXPECT_DOUBLE_EQ(c.CEr, 3.3);
    EXPECT_DOUBLE_EQ(c.C1, 0.0254);
    EXPECT_DOUBLE_EQ(c.etch_factor, 0.0254);
    // Memory keeps all three typed decimals; only the stored text is cut to two.
    EXPECT_DOUBLE_EQ(c.copper_rate, 55.555);
    EXPECT_EQ(ImpStoredConstant(f.Basic(), "Er1"), QStringLiteral("3.8000"));
    EXPECT_EQ(ImpStoredConstant(f.Basic(), "CEr"), QStringLiteral("3.3000"));
    EXPECT_EQ(ImpStoredConstant(f.Basic(), "C1"), QStringLiteral("0.0254"));
    // 55.555 may round to 55.55 or 55.56, depending on its binary value, so only the shared start
    // is compared.
    EXPECT_EQ(ImpStoredConstant(f.Basic(), "copper_rate").left(4), QStringLiteral("55.5"));
    // Reloading in mm shows what was stored.
    f.dialog->loadSetting(1);
    EXPECT_EQ(f.Text("lineEditEr1"), QStringLiteral("3.8000"));
    EXPECT_EQ(f.Text("lineEditC1"), QStringLiteral("0.0254"));
}

TEST(ConfigDialog, TextThatIsNotANumberRefusesTheApplyNamingTheField)
{
    // Covers letters, a decimal comma, a trailing unit sign and blanks. Blanks count as bad input,
    // unlike a truly empty field, which keeps its constant.
    const struct {
        const char* edit;
        const char* text;
        const char* label;
    } cases[] = {
        {"lineEditCEr", "abc", "Coating Dielectric CEr"},
        {"lineEditC2", "0,5", "Coating Above Trace C2"},
        {"lineEditCopperRate", "70%", "Residual Copper Rate(%)"},
        {"lineEditEr2", "  ", "Substrate 1 Dielectric Er2"},
    };
    for (const auto& c : cases) {
        DialogFixture f;
        WriteBytes(f.Basic(), kShippedBasic);
        f.dialog->loadSetting(1);
        f.dialog->show();
        f.Retype("lineEditEr1", QStringLiteral("3.9"));  // a sound edit beside the bad one
        f.Retype(c.edit, QString::fromLatin1(c.text));
        QSignalSpy changed(f.dialog, &zrImpedanceConfigSetting::configurationChange);
        MessageBoxAnswerer answers;
        f.ClickOk();
        // ASSERT rather than EXPECT, because the next check indexes the first text.
        ASSERT_EQ(answers.Texts().size(), 1) << c.edit;
        EXPECT_TRUE(answers.Texts()[0].contains(QString::fromLatin1(c.label))) << answers.Texts()[0].toStdString();
        EXPECT_EQ(changed.count(), 0) << c.edit;
        EXPECT_TRUE(f.dialog->isVisible()) << c.edit;
        EXPECT_EQ(ReadBytes(f.Basic()), QByteArray(kShippedBasic)) << c.edit;
        // The apply is all or nothing: the valid 3.9 beside the bad field is not taken either, and
        // Er1 stays at 4.2.
        EXPECT_DOUBLE_EQ(f.dialog->config().Er1, 4.2) << c.edit;
        // The rejected text stays in the field for the user to correct.
        EXPECT_EQ(f.Text(c.edit), QString::fromLatin1(c.text));
    }
}

TEST(ConfigDialog, FirstStartShowsDefaultsAndOkAddsTheSectionKeepingOtherKeys)
{
    DialogFixture f;
    WriteBytes(f.Basic(), kShippedBasic);
    f.dialog->loadSetting(0);
    EXPECT_EQ(f.Text("lineEditC1"), QStringLiteral("0.7992"));
    EXPECT_EQ(f.Text("lineEditEr2"), QStringLiteral("4.2000"));
    QSignalSpy changed(f.dialog, &zrImpedanceConfigSetting::configurationChange);
    // The second round changes no value, yet OK still emits the signal and closes the dialog.
    for (int ok = 1; ok <= 2; ++ok) {
        f.dialog->show();
        f.ClickOk();
        EXPECT_EQ(changed.count(), ok);
        EXPECT_FALSE(f.dialog->isVisible());
    }
    const QJsonObject o = ReadObject(f.Basic());
    EXPECT_EQ(o.value(QStringLiteral("Language")).toString(), QStringLiteral("en"));
    EXPECT_EQ(o.value(QStringLiteral("Cache_time")).toInt(), 2);
    EXPECT_TRUE(o.contains(QStringLiteral("Cache_path")));
    // All eight constants are written although none was edited.
    EXPECT_EQ(o.value(QStringLiteral("impedance_config")).toObject().size(), 8);
    // No settings file at all: the defaults, and OK creates it.
    QFile::remove(f.Basic());
    f.dialog->loadSetting(1);
    f.ClickOk();
    // A newly created file holds this section alone; no other settings are made up for it.
    EXPECT_EQ(ReadObject(f.Basic()).keys(), QStringList{QStringLiteral("impedance_config")});
}

TEST(ConfigDialog, FailedSaveIsReportedAndTheNewValuesStayInForce)
{
    const struct {
        const char* what;
        bool readOnlyFolder;  // else basic.json is a folder
    } cases[] = {{"read-only folder", true}, {"basic.json a folder", false}};
    for (const auto& c : cases) {
        DialogFixture f;
        const QString folder = ZrApp::GetInstance()->GetDataPath();
        if (c.readOnlyFolder) {
            WriteBytes(f.Basic(), kShippedBasic);
            // Without write permission on the folder, no file can be created or replaced in it.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            // Permission bits do not bind root, so the real access is asked. `continue` still runs
            // the fixture's destructor, which restores the permissions.
            if (access(QFile::encodeName(folder).constData(), W_OK) == 0) {
                // The superuser writes into any folder: this case tells nothing.
                continue;
            }
        } else {
            // A folder at the file's path makes the save fail even where the data folder is
            // writable.
            QDir().mkpath(f.Basic());
        }
        f.dialog->loadSetting(1);
        f.dialog->show();
        f.Retype("lineEditEr1", QStringLiteral("3.6"));
        QSignalSpy changed(f.dialog, &zrImpedanceConfigSetting::configurationChange);
        MessageBoxAnswerer answers;
        f.ClickOk();
        EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("File saved failed!")}) << c.what;
        // Unlike a bad number, a failed save does not undo the apply: the value is in force, the
        // signal is sent and the dialog closes.
        EXPECT_DOUBLE_EQ(f.dialog->config().Er1, 3.6) << c.what;
        EXPECT_EQ(changed.count(), 1) << c.what;
        EXPECT_FALSE(f.dialog->isVisible()) << c.what;
        if (c.readOnlyFolder) {
            EXPECT_EQ(ReadBytes(f.Basic()), QByteArray(kShippedBasic));
        }
    }
}
