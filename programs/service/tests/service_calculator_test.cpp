// The impedance calculator against the local service, logged in: a row of
// each of the eight structures is calculated from its structure page, the
// whole-table calculation fills every row, and the report PDF (read with
// pdftotext) shows the values. Pictures of the eight pages and of the
// filled table go to PELLORA_PICTURE_DIR as impedance-*.png.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "deskshell/impedance/StackUpRules.h"
#include "deskshell/impedance/tests/impedance_test_support.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrTranslate.h"
#include "programs/service/tests/desktop_fixture.h"
#include "programs/service/tests/service_process.h"

namespace {

// The name comes without its extension, which is added here: "table" becomes impedance-table.png.
QString Picture(const QString& name) { return QString::fromUtf8(PELLORA_PICTURE_DIR) + "/impedance-" + name + ".png"; }

// The "-" sends pdftotext's output to standard output, where it is collected. A missing tool or a
// timeout is not reported here: the text then comes back empty or cut short, and the caller's text
// checks fail.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// SetUp leaves a logged-in client and a shown calculator for a four-layer board. The client's
// settings are process-wide singletons, so TearDown has to put them back.
class CalculatorOnService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(QString::fromUtf8(PELLORA_PICTURE_DIR));
        Net();  // made first: its construction parametrises the client
        QDir().mkpath(AppDir());
        // Started before the settings file is written, because the file carries the service's HTTP
        // address.
        ASSERT_TRUE(m_service.Start()) << m_service.Process().readAllStandardError().toStdString();
        QFile ini(AppDir() + "/DataTransManagement.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[service]\napi_host=" + m_service.HttpBase() + "\n").toUtf8());
        ini.close();
        ServiceClientSettings& settings = ServiceClientSettings::Instance();
        settings.SetAppDir(AppDir().toStdString());
        // Has to follow Net(), whose construction would otherwise replace these ports and limits
        // with those of the settings file.
        clientlimits::Apply(m_service.dispatchPort);
        settings.SetCacheDir((m_dir.path() + "/cache").toStdString());
        ServiceState::Instance().SetAccessToken(service_settings::kAccessTokenDefault);
        ZrLoginAttempts attempts;
        ASSERT_EQ(Net()->LoginIn("0", QString(), "designer@example.com", "pw-impedance", attempts, 1), 0);

        ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
        if (ZrApp::GetInstance()->GetDataPath().isEmpty()) ZrApp::GetInstance()->InitDataFolder();
        stackup::SetProgramFolder(QString::fromUtf8(PELLORA_PROGRAM_DIR));
        m_calc = std::make_unique<zrImpedanceCalcu>();
        m_calc->SetBoardInfo(4, QStringLiteral("1.6"), QStringLiteral("en"));
        m_calc->resize(1900, 950);
        m_calc->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_calc.get()));
    }
    void TearDown() override {
        // The window goes first, while the settings and login it was made under still stand.
        // TearDown also runs when an ASSERT ended SetUp early; the pointer is then null and reset
        // does nothing.
        m_calc.reset();
        stackup::SetProgramFolder(QString());
        Net()->SetLoginState(0);
        ServiceClientSettings::Instance().SetAppDir(std::string());
        ServiceClientSettings::Instance().SetCacheDir(std::string());
    }
    static ZrNetConnect* Net() { return ZrNetConnect::GetInstance(); }
    QString AppDir() const { return m_dir.path() + "/app"; }
    QTableWidget* Table() const { return m_calc->form().tableWidgetImpedance; }
    QComboBox* Box(int row, int column) const { return qobject_cast<QComboBox*>(Table()->cellWidget(row, column)); }
    // A cell without an item reads as empty, the same as a cleared result.
    QString Result(int row) const { return Table()->item(row, 8) ? Table()->item(row, 8)->text() : QString(); }

    // Eight rows: modes Single, Diff, Copper Single, Copper Diff on the outer
    // layer L1 and on the inner layer L2, so one of each structure.
    void AddRows() {
        while (Table()->rowCount() < 8) m_calc->addImpedanceRow();
        // The row number gives both choices. Row 5, for example, lies on L2 with mode 5 % 4 = 1, a
        // differential pair: its target is 100 and it needs S1 but no D1. Row 6 has mode 2, so it
        // gets D1 and no S1.
        for (int row = 0; row < 8; ++row) {
            Box(row, 1)->setCurrentText(row < 4 ? "L1" : "L2");
            const int mode = row % 4;
            Box(row, 2)->setCurrentIndex(mode);
            const bool diff = mode == 1 || mode == 3;
            Table()->item(row, 0)->setText(diff ? "100" : "50");
            Table()->item(row, 5)->setText("5");                  // W1, mil
            if (diff) Table()->item(row, 6)->setText("6");        // S1
            if (mode >= 2) Table()->item(row, 7)->setText("8");   // D1
        }
    }

    // The order of these members matters: m_service takes its path from m_dir, and destruction
    // runs backwards, so the service object is gone before the folder is removed.
    QTemporaryDir m_dir;
    ServiceProcess m_service{m_dir.path() + "/service"};
    std::unique_ptr<zrImpedanceCalcu> m_calc;
};

}  // namespace

TEST_F(CalculatorOnService, EveryStructurePageAndTheWholeTableAreCalculatedAndReported) {
    AddRows();
    // Indexed by page, not by row, and used only in the picture names: page 0 is saved as
    // impedance-1-OS.png.
    const char* prefixes[] = {"OS", "IS", "OD", "ID", "OCS", "OCD", "ICS", "ICD"};
    bool seen[8] = {};
    MessageBoxAnswerer answerer;
    for (int row = 0; row < 8; ++row) {
        Table()->selectRow(row);
        m_calc->showImpedanceRow(row);
        const int page = m_calc->form().stackedWidget->currentIndex();
        // An empty stacked widget reports -1, which must not reach the arrays indexed below.
        ASSERT_GE(page, 0);
        seen[page] = true;
        EXPECT_EQ(m_calc->rowRecord(row).structureCode, page + 1);
        // The result is read straight after the click, with no wait, so the calculation has to be
        // finished when the click returns.
        QTest::mouseClick(m_calc->form().pushButtonZ0Calculation, Qt::LeftButton);
        bool number = false;
        const double z = Result(row).toDouble(&number);
        EXPECT_TRUE(number) << "row " << row << ": '" << Result(row).toStdString() << "'";
        // A wide window for plausible values; text that is no number converts to 0 and fails here
        // too.
        EXPECT_GT(z, 10);
        EXPECT_LT(z, 200);
        // The tolerance leaves room for a cell rounded to two decimals: 49.987 shown as 49.99 is
        // 0.003 off.
        EXPECT_NEAR(m_calc->rowRecord(row).impedance, z, 0.005);
        Table()->scrollToItem(Table()->item(row, 8));
        desktopfix::Settle();
        m_calc->grab().save(Picture(QString::number(page + 1) + "-" + prefixes[page]));
    }
    EXPECT_TRUE(answerer.Texts().isEmpty()) << answerer.Texts().join(" | ").toStdString();
    // Eight rows and eight pages: all are seen only if no two rows led to the same page.
    for (int page = 0; page < 8; ++page) EXPECT_TRUE(seen[page]) << "structure " << page;

    // Switching the unit empties the results; "All Calculation" fills
    // every row again, with the same figures.
    QStringList before;
    // Kept as text, so the comparisons below are exact to the last shown digit.
    for (int row = 0; row < 8; ++row) before << Result(row);
    // Going to the other unit and back also converts the entered widths twice; they must come back
    // close enough to give the same shown result.
    m_calc->form().comboBoxUnit->setCurrentIndex(1);
    m_calc->form().comboBoxUnit->setCurrentIndex(0);
    for (int row = 0; row < 8; ++row) EXPECT_TRUE(Result(row).isEmpty()) << row;
    QTest::mouseClick(m_calc->form().pushButtonAllCalculation, Qt::LeftButton);
    for (int row = 0; row < 8; ++row) EXPECT_EQ(Result(row), before[row]) << row;
    Table()->scrollToItem(Table()->item(7, 8));
    desktopfix::Settle();
    m_calc->grab().save(Picture("table"));

    // The report lists every row with its actual impedance.
    const QString pdf = m_dir.path() + "/report.pdf";
    // Stands in for the file dialog, which would block the test. It refers to the local pdf, so an
    // export may run only within this test body.
    m_calc->chooseFileName = [&pdf](bool, const QString&, const QString&, const QString&) { return pdf; };
    QTest::mouseClick(m_calc->form().pushButtonExportPressInfo, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Impedance List")) << text.toStdString();
    // An empty string would be found in any text; the number check in the first loop is what rules
    // that out for these values.
    for (int row = 0; row < 8; ++row)
        EXPECT_TRUE(text.contains(before[row])) << row << " " << before[row].toStdString();
    // With -singlefile pdftoppm adds .png itself, so the four characters are cut from the name.
    // Only page 2 is drawn, and the exit code is ignored: a failure here costs the picture, not
    // the test.
    QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "2", "-l", "2", "-singlefile", pdf,
                                   Picture("report-list").chopped(4)});
}
