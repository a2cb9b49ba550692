// The general settings dialog against the real "basic.json" of the
// facade's data folder and the real autostart entry of the test process's
// configuration folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "deskshell/settings/ZrSetting.h"
#include "deskshell/settings/zrProxySetting.h"
#include "deskshell/settings/tests/settings_dialog_support.h"
#include "deskshell/shell/ZrBasicSettings.h"

namespace {

// Finds the dialog's widgets by object name. The pointers belong to the dialog, so a form must not
// be used after its dialog is gone; a renamed widget would leave a null pointer here.
struct GeneralForm {
    explicit GeneralForm(ZrSetting& d)
        : cachePath(d.findChild<QLineEdit*>("lineEdit_cachepath")),
          stackPath(d.findChild<QLineEdit*>("lineEditStackTemplatePath")),
          days(d.findChild<QLineEdit*>("lineEdit_cachetime")),
          close(d.findChild<QCheckBox*>("close_checkbox")),
          language(d.findChild<QComboBox*>("comboBox_language")),
          boot(d.findChild<QCheckBox*>("checkBox_boot")),
          change(d.findChild<QPushButton*>("btn_change")),
          stackChange(d.findChild<QPushButton*>("btn_stack_change")) {}
    QLineEdit* cachePath;
    QLineEdit* stackPath;
    QLineEdit* days;
    QCheckBox* close;
    QComboBox* language;
    QCheckBox* boot;
    QPushButton* change;
    QPushButton* stackChange;
};

// Reads the file again on each call, so an expectation sees what is on disk at that moment and not
// what a dialog holds in memory.
QJsonObject StoredSettings() {
    return ReadObject(SettingsBasicFile());
}

// Tells whether the autostart entry was written again, even with identical text: replacing the
// file gives a new inode, and rewriting it in place moves the modification time.
struct EntryStamp {
    ino_t inode = 0;
    long long seconds = 0;
    long nanos = 0;
};

EntryStamp StampOfEntry() {
    // Zeroed first, because the result of stat is not checked and a missing entry then yields a
    // stamp of zeros.
    struct stat st {};
    ::stat(QFile::encodeName(AutostartEntry()).constData(), &st);
    return EntryStamp{st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Encoded as a file name in the local encoding, to compare byte for byte with the program path
// taken from the entry.
std::string ThisProgram() {
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

using GeneralSettings = SettingsFiles;

}  // namespace

TEST_F(GeneralSettings, OpeningAndClosingRewritesTheSameValues) {
    const QString cache = SettingsDataFolder() + "/my cache";
    const QString stack = SettingsDataFolder() + "/my stack";
    QDir().mkpath(cache);
    QDir().mkpath(stack);
    // ShowDemo has no widget in the form, and "zh" differs from the language that the combo box
    // shows, so both reveal a close that drops or overwrites keys it should leave alone.
    QJsonObject before{{"Cache_path", cache}, {"Cache_time", 7}, {"Stack_cache_path", stack},
                       {"Language", "zh"}, {"ShowDemo", 1}};
    WriteObject(SettingsBasicFile(), before);
    ZrSetting dialog;
    GeneralForm form(dialog);
    // Closing before LoadSettings stores nothing.
    const QByteArray untouched = ReadBytes(SettingsBasicFile());
    dialog.show();
    dialog.close();
    EXPECT_EQ(ReadBytes(SettingsBasicFile()), untouched);

    dialog.LoadSettings();
    dialog.show();
    EXPECT_EQ(form.cachePath->text(), cache);
    EXPECT_EQ(form.days->text(), "7");
    EXPECT_EQ(form.stackPath->text(), stack);
    EXPECT_TRUE(form.cachePath->isReadOnly());
    EXPECT_TRUE(form.stackPath->isReadOnly());
    SaveSettingsScreenshot(dialog, "ZrSetting");
    dialog.close();
    // Compares the whole object, so an added key, a lost key or a number turned into a string
    // would fail too.
    EXPECT_EQ(StoredSettings(), before);
}

// Each row types a text into the emptied field, closes the dialog and checks three stages: the
// text left standing, the number stored and the number read back. Typing "366" leaves "36",
// because the last 6 would pass 365 and is refused. An empty field is stored as 0 and read back as
// 2, so the lower limit is applied on reading, not on storing.
TEST_F(GeneralSettings, CleanDaysAreStoredAsTypedAndReadBackAtLeastTwo) {
    const struct {
        const char* typed;
        const char* shown;  // what the validator let stand
        int stored;
        int readBack;
    } cases[] = {{"1", "1", 1, 2}, {"", "", 0, 2}, {"30", "30", 30, 30}, {"365", "365", 365, 365},
                 {"366", "36", 36, 36}, {"400", "40", 40, 40}, {"3650", "365", 365, 365},
                 {"4x", "4", 4, 4}, {"-3", "3", 3, 3}};
    for (const auto& c : cases) {
        ZrSetting dialog;
        GeneralForm form(dialog);
        // Needed before closing, since a dialog that was never loaded stores nothing when it
        // closes.
        dialog.LoadSettings();
        dialog.show();
        // The field holds the loaded value, and typed keys would be added to it.
        form.days->clear();
        QTest::keyClicks(form.days, c.typed);
        EXPECT_EQ(form.days->text(), c.shown) << c.typed;
        dialog.close();
        // toInt() gives 0 for a string, which would pass unnoticed in the empty row, so the JSON
        // type is checked on its own.
        EXPECT_TRUE(StoredSettings().value("Cache_time").isDouble()) << c.typed;
        EXPECT_EQ(StoredSettings().value("Cache_time").toInt(), c.stored) << c.typed;
        EXPECT_EQ(ZrNetConnect::GetInstance()->GetCacheTime(), c.readBack) << c.typed;
    }
}

TEST_F(GeneralSettings, TheCloseBoxIsStoredAtOnceAndReadAtConstruction) {
    {
        // No stored state: the box is checked and the main window only hides.
        ZrSetting dialog;
        GeneralForm form(dialog);
        EXPECT_TRUE(form.close->isChecked());
        EXPECT_TRUE(dialog.GetCloseState());
        EXPECT_FALSE(StoredSettings().contains("CLOSESTATE"));
        // The click alone stores the state: this dialog is neither loaded nor closed, unlike the
        // fields that are written on closing.
        form.close->click();
        EXPECT_FALSE(dialog.GetCloseState());
        EXPECT_EQ(StoredSettings().value("CLOSESTATE"), QJsonValue(false));
        form.close->click();
        EXPECT_EQ(StoredSettings().value("CLOSESTATE"), QJsonValue(true));
    }
    // Once the key exists, only a JSON true checks the box; the string "yes" and the number 1 both
    // count as false. Only a missing key gives the checked default.
    const struct {
        const char* json;
        bool checked;
    } cases[] = {{R"({"CLOSESTATE":false})", false}, {R"({"CLOSESTATE":true})", true},
                 {R"({"CLOSESTATE":"yes"})", false}, {R"({"CLOSESTATE":1})", false}};
    for (const auto& c : cases) {
        WriteBytes(SettingsBasicFile(), c.json);
        ZrSetting dialog;
        EXPECT_EQ(dialog.GetCloseState(), c.checked) << c.json;
    }
    // An unreadable settings file changes nothing and stores nothing.
    QFile::remove(SettingsBasicFile());
    ZrSetting dialog;
    // The temporary form is enough here, as it holds only pointers and the dialog outlives it.
    GeneralForm(dialog).close->click();
    EXPECT_FALSE(QFile::exists(SettingsBasicFile()));
}

TEST_F(GeneralSettings, TheLanguageIsStoredForTheNextStart) {
    ZrSetting dialog;
    GeneralForm form(dialog);
    ASSERT_EQ(form.language->count(), 1);
    EXPECT_EQ(form.language->currentText(), "en");
    EXPECT_FALSE(StoredSettings().contains("Language"));  // construction stores nothing
    const struct {
        const char* text;
        const char* code;
    } cases[] = {{"en", "en"}, {"zh", "zh"}, {"fr", ""}, {"", ""}};
    for (const auto& c : cases) {
        // Called directly, because the combo box offers just "en" and the other texts could not be
        // picked by hand. A text other than "en" or "zh" is stored as an empty code, while
        // Language_sys becomes 1 in every case.
        dialog.OnLanguageComboBox(c.text);
        EXPECT_EQ(StoredSettings().value("Language").toString(), c.code) << c.text;
        EXPECT_EQ(StoredSettings().value("Language_sys"), QJsonValue(1));
    }
}

TEST_F(GeneralSettings, TheChangeButtonsAskForAFolderAndStoreItOnClose) {
    ZrSetting dialog;
    GeneralForm form(dialog);
    QStringList asked;
    QString answer;
    // Stands in for the folder dialog, which would otherwise wait for a user. It notes the title
    // and start folder of each request and returns `answer`, captured by reference, so the test
    // changes the reply between clicks.
    dialog.chooseFolder = [&](const QString& title, const QString& start) {
        asked << title + "|" + start;
        return answer;
    };
    dialog.LoadSettings();
    const QString cacheBefore = form.cachePath->text();
    const QString stackBefore = form.stackPath->text();
    // `answer` is still empty at this point, which the dialog takes as a cancelled choice.
    form.change->click();  // cancelled
    EXPECT_EQ(form.cachePath->text(), cacheBefore);
    const QString chosen = SettingsDataFolder() + "/chosen";
    QDir().mkpath(chosen);
    answer = chosen;
    form.change->click();
    form.stackChange->click();
    // Both cache requests start from the same folder because the cancelled one left the field
    // alone; the third starts from the stack folder.
    EXPECT_EQ(asked, (QStringList{"Cache Path|" + cacheBefore, "Cache Path|" + cacheBefore,
                                  "Stack Template Cache Path|" + stackBefore}));
    EXPECT_EQ(form.cachePath->text(), chosen);
    EXPECT_EQ(form.stackPath->text(), chosen);
    EXPECT_FALSE(StoredSettings().contains("Cache_path"));  // not before closing
    dialog.close();
    EXPECT_EQ(StoredSettings().value("Cache_path").toString(), chosen);
    EXPECT_EQ(StoredSettings().value("Stack_cache_path").toString(), chosen);
    // The shared connection object has to report the new folder as well, not just the file.
    EXPECT_EQ(ZrNetConnect::GetInstance()->GetCachePath(), chosen);
}

// Follows the entry through its states: written by the first click, left untouched when it is
// already there, removed by its own program, kept when it names another program, and taken over
// when the box is checked again.
TEST_F(GeneralSettings, BootWritesTheAutostartEntryOnceAndRemovesOnlyItsOwn) {
    ZrSetting dialog;
    GeneralForm form(dialog);
    dialog.LoadSettings();
    EXPECT_FALSE(form.boot->isChecked());
    form.boot->click();
    ASSERT_TRUE(QFile::exists(AutostartEntry()));
    const std::string entry = ReadBytes(AutostartEntry()).toStdString();
    EXPECT_EQ(platform::AutoStart::ProgramOf(entry), ThisProgram());
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Pellora\n"), std::string::npos);

    // Checked again (a dialog that shows it checked): nothing is written.
    const EntryStamp first = StampOfEntry();
    ZrSetting again;
    GeneralForm againForm(again);
    again.LoadSettings();
    EXPECT_TRUE(againForm.boot->isChecked());
    // Runs the click handler with the box already checked. A real click would first uncheck it and
    // so take the removal path.
    again.on_checkBox_boot_clicked();
    const EntryStamp second = StampOfEntry();
    EXPECT_EQ(second.inode, first.inode);
    EXPECT_EQ(second.seconds, first.seconds);
    EXPECT_EQ(second.nanos, first.nanos);

    form.boot->click();
    EXPECT_FALSE(QFile::exists(AutostartEntry()));

    // Another program's entry: shown unchecked and left alone when unchecked.
    const QByteArray other = "[Desktop Entry]\nType=Application\nName=Pellora\nExec=/opt/other/Pellora\n";
    WriteBytes(AutostartEntry(), other);
    // Loading again makes the same dialog look at the entry anew; the box depends on the program
    // named in it, not on the file merely existing.
    dialog.LoadSettings();
    EXPECT_FALSE(form.boot->isChecked());
    // setChecked does not run the click handler, so the foreign entry is still in place when the
    // following click unchecks the box.
    form.boot->setChecked(true);
    form.boot->click();  // unchecks
    EXPECT_EQ(ReadBytes(AutostartEntry()), other);
    // Checking makes it this program's.
    form.boot->click();
    EXPECT_EQ(platform::AutoStart::ProgramOf(ReadBytes(AutostartEntry()).toStdString()), ThisProgram());
}

TEST_F(GeneralSettings, AnAutostartEntryThatCannotBeWrittenIsReportedAndUnchecked) {
    // A file where the autostart folder belongs: no user can write there.
    WriteBytes(AutostartFolder(), "not a folder");
    ZrSetting dialog;
    GeneralForm form(dialog);
    dialog.LoadSettings();
    // Has to exist before the click, because the message appears while the click is being handled.
    MessageBoxAnswerer answers;
    form.boot->click();
    // The box falls back to unchecked, so it does not claim an entry that was never written.
    EXPECT_FALSE(form.boot->isChecked());
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().first().contains(AutostartEntry())) << answers.Texts().first().toStdString();
}

// The general dialog loads first and closes last, with the proxy dialog and the tab index written
// in between. If it wrote back the settings as it had loaded them, the proxy key would be lost, so
// each writer must change only its own keys in the current file.
TEST_F(GeneralSettings, TwoDialogsWritingInTurnLoseNoKey) {
    WriteBytes(SettingsBasicFile(), R"({"ShowDemo":1,"x":0,"y":0,"width":800,"height":600})");
    ZrSetting general;
    general.LoadSettings();
    GeneralForm(general).close->click();
    {
        zrProxySetting proxy;
        proxy.findChild<QCheckBox*>("checkBoxSockProxy")->setChecked(true);
        proxy.findChild<QLineEdit*>("lineEditIP")->setText("10.0.0.7");
        proxy.findChild<QLineEdit*>("lineEditPort")->setText("1080");
        MessageBoxAnswerer answers;
        proxy.findChild<QPushButton*>("pushButtonOK")->click();
        EXPECT_EQ(answers.Texts(), QStringList{"Set Proxy Success"});
    }
    ZrBasicSettings(SettingsDataFolder()).SetTabCurrentIndex(2);
    general.OnLanguageComboBox("en");
    general.close();
    const QJsonObject stored = StoredSettings();
    // Covers the keys present at the start, those of the general dialog and the one of the proxy
    // dialog.
    for (const char* key : {"ShowDemo", "x", "y", "width", "height", "CLOSESTATE", "proxy", "Language",
                            "Language_sys", "Cache_path", "Cache_time", "Stack_cache_path"})
        EXPECT_TRUE(stored.contains(key)) << key;
    EXPECT_EQ(stored.value("proxy").toObject().value("proxy_ip").toString(), "10.0.0.7");
    ZrNetConnect::GetInstance()->SetProxyParameters(ZrProxyInfo());
}
