// The analysis window's links offscreen: the template download and the BOM
// case (the built-in workbooks read back with the workbook layer), the
// function introduction dialog, the return to the start page and the column
// titles the template dialog reads.
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>

#include <set>

#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "deskshell/bom/tests/bom_check_fixture.h"
#include "deskshell/bom/zrBomIntroduction.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "ui_zrBomIntroduction.h"

namespace {

// A resource that can't be opened comes back as an empty array, not as a test failure, so a test
// that depends on the content has to assert on emptiness itself.
QByteArray ResourceBytes(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate drops whatever the file held before. The ASSERT ends only this helper, so a failed open
// marks the test as failed but the caller still runs on. The bytes are on disk once the helper
// returns, because the QFile destructor closes the file.
void WriteLinkBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing file and an empty one both read as an empty array.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows of the first sheet of a workbook, through the workbook layer.
std::vector<QStringList> SheetRows(const QString& path)
{
    // A book that can't be loaded, or that has no sheets, leaves this empty. Callers therefore
    // assert on the number of rows before they index into them.
    std::vector<QStringList> rows;
    platform::SpreadsheetBook* book = platform::SpreadsheetBook::CreateXmlBook();
    if (book->Load(path.toStdWString()) && book->SheetCount() > 0) {
        platform::SpreadsheetSheet* sheet = book->GetSheet(0);
        // LastRow and LastCol are exclusive bounds. Rows start at the first used one, but columns
        // always start at 0, so a blank leading column keeps its place and cells line up with
        // column numbers.
        for (int r = sheet->FirstRow(); r < sheet->LastRow(); ++r) {
            QStringList cells;
            for (int c = 0; c < sheet->LastCol(); ++c)
                cells << QString::fromStdWString(sheet->ReadStr(r, c));
            rows.push_back(cells);
        }
    }
    // The book is given back through Release on both paths, loaded or not. The cells are already
    // copied into QStrings, so nothing returned points into it.
    book->Release();
    return rows;
}

QStringList StandardTitles()
{
    // Codes 0 to 10 inclusive give eleven titles in code order, the order in which the template's
    // heading row is expected to hold them.
    QStringList titles;
    for (int code = 0; code <= 10; ++code)
        titles << zrBomFileAnalysis::standardColumnName(code, 1);
    return titles;
}

}  // namespace

// Replaces the window's save dialog with a recorded question and a prepared answer, so that the
// download tests run without a file dialog. It also starts each test without a sample file left by
// an earlier one.
class BomLinksTest : public BomCheckTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the next statement already uses the window.
        BomCheckTest::SetUp();
        // savePath is read when the window asks, not here, so a test sets it just before
        // activating the link. A null savePath plays the user cancelling.
        window->saveFileChooser = [this](const QString& caption, const QString& name, const QString& filter) {
            asked << caption + "|" + name + "|" + filter;
            return savePath;
        };
        caseFile = ZrNetConnect::GetInstance()->GetAppDataPath() + "/service/bomcase.xlsx";
        // This deletes a file but not a folder, so a test that puts a folder at this path has to
        // remove it itself.
        QFile::remove(caseFile);
    }
    QStackedWidget* pages() const { return window->ui()->stackedWidget; }

    QStringList asked;
    QString savePath;
    QString caseFile;
};

TEST_F(BomLinksTest, BuiltInTemplateHoldsTheStandardTitlesAndMapsToThem)
{
    const QByteArray bytes = ResourceBytes(":/bom/bomtemplate.xlsx");
    ASSERT_FALSE(bytes.isEmpty());
    const QString copy = path("template.xlsx");
    WriteLinkBytes(copy, bytes);
    const std::vector<QStringList> rows = SheetRows(copy);
    // Exactly one row: the template carries the headings and no sample parts.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], StandardTitles());
    // Loaded into the window, each title is recognised as its own column.
    window->loadFile(copy);
    EXPECT_EQ(window->currentColumnTitles(), StandardTitles());
}

TEST_F(BomLinksTest, TemplateDownloadWritesTheTemplateWhereTheUserChose)
{
    const QByteArray resource = ResourceBytes(":/bom/bomtemplate.xlsx");
    WriteLinkBytes(path("old.xlsx"), "older contents, longer than nothing");
    // A folder that already has the chosen file name lets the path look valid while opening it for
    // writing fails.
    QDir().mkpath(path("folder.xlsx"));
    const struct {
        const char* name;
        QString chosen;
        bool written;
        QStringList messages;
    } cases[] = {
        {"cancelled", QString(), false, {}},
        {"new file", path("bom.xlsx"), true, {}},
        {"replaces a file", path("old.xlsx"), true, {}},
        {"folder missing", path("missing/bom.xlsx"), false, {"File save failed!"}},
        {"a folder of that name", path("folder.xlsx"), false, {"File save failed!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only files are listed, so the folder made above doesn't count. In the cases that write
        // nothing, the same list must come back afterwards, which also catches a partial file left
        // by a failed save.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        asked.clear();
        savePath = c.chosen;
        BomBoxAnswerer boxes;
        // Started in each round so that the check after the link can see it being stopped, even
        // when the user cancels.
        window->startBlinking();
        window->linkActivated("#");
        EXPECT_FALSE(window->isBlinking());
        EXPECT_EQ(asked, QStringList{"Save Bom Template File|bom|xlsx (*.xlsx)"});
        EXPECT_EQ(boxes.texts, c.messages);
        if (c.written)
            EXPECT_EQ(FileBytes(c.chosen), resource);
        else
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    }
}

TEST_F(BomLinksTest, BomCaseLoadsTheSampleAndInvitesACheck)
{
    ASSERT_EQ(pages()->currentIndex(), 0);
    QDir().mkpath(QFileInfo(caseFile).path());
    // Old content at the target shows that the sample is replaced and not kept because a file
    // already exists.
    WriteLinkBytes(caseFile, "an old sample");
    window->linkActivatedBomCase("#");
    EXPECT_EQ(FileBytes(caseFile), ResourceBytes(":/bom/bomcase.xlsx"));
    EXPECT_EQ(pages()->currentIndex(), 1);
    const std::vector<QStringList> rows = SheetRows(caseFile);
    ASSERT_GT(rows.size(), 1u);
    // The heading row is shown too, as in every loaded sheet.
    EXPECT_EQ(table()->rowCount(), static_cast<int>(rows.size()));
    EXPECT_TRUE(window->isBlinking());
    EXPECT_EQ(window->checkBlinkTimer()->interval(), 500);
    EXPECT_TRUE(window->checkBlinkTimer()->isActive());
    showLaidOut(*window);
    saveShot("bom-case-loaded.png");

    // Every check item finds something in the sample, with the chip sizes
    // the program's package table knows.
    SmtPackageTable chips;
    // Each size serves as both the name and the pattern of its package. The first
    // chips["standard"] creates the entry and the later ones append, so it ends with five
    // packages.
    for (const char* size : {"0402", "0603", "0805", "1206", "1210"}) {
        SmtPackageSubComptype package;
        package.name = package.regex = size;
        chips["standard"].subTypes.push_back(package);
    }
    SmtPackageInfoParser::GetInstance()->SetPackageInfo(chips);
    writeRules(RulesWith({{"Specification", 1}, {"tag_number", 1}, {"Package_inspection", 1},
                          {"Dosage_check", 1}, {"Material_code", 0}}));
    window->checkAllBom();
    // The parser is a process-wide singleton, so the table is emptied right after the check to
    // keep these packages out of later tests.
    SmtPackageInfoParser::GetInstance()->SetPackageInfo({});
    EXPECT_FALSE(window->isBlinking());
    // The states of all rows are merged with OR, since one row need not show every state. Rows
    // with 8 and 48, for example, give 56, which covers 8, 16 and 32 but would still fail for 64
    // and 128.
    int flags = 0;
    for (STUFILEDATA* record : window->displayedRecords())
        flags |= record->result.flags;
    for (int bit : {8, 16, 32, 64, 128})
        EXPECT_TRUE(flags & bit) << "no row with state " << bit;
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].file, caseFile);
    saveShot("bom-case-checked.png");

    // Back to the start page.
    window->startBlinking();
    window->returnHome();
    EXPECT_EQ(pages()->currentIndex(), 0);
    EXPECT_FALSE(window->isBlinking());
}

TEST_F(BomLinksTest, BomCaseThatCannotBeWrittenSaysSo)
{
    // A folder where the sample goes.
    QFile::remove(caseFile);
    ASSERT_TRUE(QDir().mkpath(caseFile));
    BomBoxAnswerer boxes;
    window->linkActivatedBomCase("#");
    // Removed before the expectations, as SetUp would not delete a folder and it would block the
    // sample in later tests.
    QDir(caseFile).removeRecursively();
    EXPECT_EQ(boxes.texts, QStringList{"File save failed!"});
    EXPECT_EQ(pages()->currentIndex(), 0);
    EXPECT_FALSE(window->isBlinking());
    EXPECT_EQ(table()->rowCount(), 0);
}

TEST_F(BomLinksTest, IntroductionListsSevenNumberedLines)
{
    const QString text = zrBomFileAnalysis::functionIntroductionText();
    const QStringList lines = text.split("\n\n");
    ASSERT_EQ(lines.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QString::number(i + 1) + ". ")) << lines[i].toStdString();
        // Blank lines separate the entries, so a remaining newline would mean an entry broken over
        // two lines.
        EXPECT_FALSE(lines[i].contains('\n'));
    }
    EXPECT_EQ(lines[5], "6. Online search device;");

    // Both the button and the link show it modally; Close ends it.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        QString shown;
        QSize size, minimum;
        QString title;
        bool whole = false;
        // The click or link below returns only after the dialog is closed, so the dialog is
        // inspected from a timer that fires inside its event loop. The timer is declared after the
        // variables its lambda writes and is thus destroyed before them.
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // Null until the dialog is up, in which case the next tick, 10 ms later, tries again.
            auto* dialog = qobject_cast<zrBomIntroduction*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the inspection, so that events processed during it can't start a
            // second one.
            closer.stop();
            shown = dialog->ui()->labelcontents->text();
            size = dialog->size();
            minimum = dialog->minimumSizeHint();
            title = dialog->ui()->groupBox->title();
            // No line of the text is cut off.
            QLabel* label = dialog->ui()->labelcontents;
            // For a word-wrapped label, heightForWidth gives the height the text needs at the
            // current width. A smaller label would hide its last lines.
            whole = label->height() >= label->heightForWidth(label->width());
            if (way == 0)
                BomCheckParts::saveShot(*dialog, "bom-introduction.png");
            QTest::mouseClick(dialog->ui()->pushButtonClose, Qt::LeftButton);
        });
        closer.start();
        window->startBlinking();
        if (way == 0)
            window->ui()->pushButtonFunIntroduction->click();
        else
            window->linkActivatedIntroduction("#");
        EXPECT_EQ(shown, text);
        // The designed size, unless the texts need more room.
        EXPECT_EQ(size.width(), qMax(417, minimum.width()));
        EXPECT_GE(size.height(), qMax(363, minimum.height()));
        EXPECT_TRUE(whole);
        EXPECT_EQ(title, "Function Introduction");
        EXPECT_FALSE(window->isBlinking());
    }
}

TEST_F(BomLinksTest, ColumnTitlesFollowTheDataColumnsCombos)
{
    EXPECT_TRUE(window->currentColumnTitles().isEmpty());
    window->loadFile(writeStandardBom());
    // Four data columns and three further ones. currentColumnTitles covers only the four.
    ASSERT_EQ(table()->columnCount(), 4 + 3);
    const QStringList titles = window->currentColumnTitles();
    ASSERT_EQ(titles.size(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(titles[c], combo(c)->currentText());
    EXPECT_EQ(titles[1], "Designator");
    // Changes a title without reloading the file, so the next call must reflect the current choice
    // and not the titles found at load time.
    window->currentColTextChanged(2, "Value");
    EXPECT_EQ(window->currentColumnTitles()[2], "Value");
}

TEST(BomIntroductionTest, FormAndText)
{
    zrBomIntroduction dialog;
    EXPECT_EQ(dialog.objectName(), "zrBomIntroduction");
    EXPECT_EQ(dialog.windowTitle(), "zrBomIntroduction");
    // Checked before show, while the size is still the one from the form.
    EXPECT_EQ(dialog.size(), QSize(417, 363));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.ui()->pushButtonClose->text(), "Close");
    EXPECT_TRUE(dialog.ui()->labelcontents->wordWrap());
    EXPECT_TRUE(dialog.ui()->groupBox->font().bold());
    dialog.setContentText("one\n\ntwo");
    EXPECT_EQ(dialog.ui()->labelcontents->text(), "one\n\ntwo");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, eventwaits::kHangMs));
    dialog.closeBtnClick();
    // Rejected is also the result a new dialog starts with, so it is the visibility check that
    // shows the dialog really closed.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}
