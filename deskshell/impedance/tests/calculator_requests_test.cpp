#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonObject>
#include <QTest>
#include <QTcpServer>
#include <QTimer>
#include <cmath>
#include <functional>

#include "calculator_test_support.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrNetConnect.h"
#include "loopback_impedance_service.h"

// The calculation requests of the calculator against the impedance service
// played on 127.0.0.1: what a row sends, how answers and failures change
// it, the whole-table runs, the guard while a request waits and the usage
// record of a report export. The calculator is the real four-layer one of
// the row tests (L1 foil, pp 0.1, core L2/L3 1.2, pp 0.1, L4 foil).

namespace {

const char kSignKey[] = "0123456789abcdef0123456789abcdef";

QString Text(const QJsonObject& request, const char* name) { return request.value(QLatin1String(name)).toString(); }
int Integer(const QJsonObject& request, const char* name) { return request.value(QLatin1String(name)).toInt(); }

// The delay of an answer that comes long after the client's limit, however
// late the client's own time-out fires on a loaded machine (the service
// goes with the test, its answer never comes).
constexpr int kLateAnswerMs = 60000;

// The calculator, the loopback service and the service client's settings
// pointing at it (API host and signing key), put back afterwards.
struct RequestFixture {
    RequestFixture() : service(QString::fromLatin1(kSignKey))
    {
        // The facade parametrises the client when it is made: first.
        ZrNetConnect::GetInstance();
        savedAppDir = ServiceClientSettings::Instance().AppDir();
        savedSign = ServiceState::Instance().ImpedanceSignKey();
        PointAt(service.ApiHost());
        ServiceState::Instance().SetImpedanceSignKey(kSignKey);
        f.calc->SetBoardInfo(4, "1.6", "en");
    }
    ~RequestFixture()
    {
        ServiceClientSettings::Instance().SetAppDir(savedAppDir);
        ServiceState::Instance().SetImpedanceSignKey(savedSign);
        ZrNetConnect::GetInstance()->SetRecordHook(nullptr);
    }
    void PointAt(const QString& apiHost) const
    {
        WriteBytes(appDir.path() + "/DataTransManagement.ini", ("[service]\napi_host=" + apiHost + "\n").toUtf8());
        ServiceClientSettings::Instance().SetAppDir(appDir.path().toStdString());
    }
    QComboBox* Box(int row, int column) const
    {
        return qobject_cast<QComboBox*>(f.ui().tableWidgetImpedance->cellWidget(row, column));
    }
    QTableWidgetItem* Cell(int row, int column) const { return f.ui().tableWidgetImpedance->item(row, column); }
    QJsonObject LastRequest() const
    {
        const QList<QJsonObject> all = service.Requests();
        return all.isEmpty() ? QJsonObject() : all.last();
    }
    bool Green(int row) const { return Cell(row, 8)->background().color() == QColor(0, 255, 0); }
    // An outer Single row in mm: W1 0.127, H1 0.1, T1 0.035 on the page.
    void FillOuterSinglePage() const
    {
        f.ui().comboBoxUnit->setCurrentIndex(1);
        f.ui().lineEditOSW1->setText("0.127");
        f.ui().lineEditOSH1->setText("0.1");
        f.ui().lineEditOST1->setText("0.035");
    }

    CalculatorFixture f;
    LoopbackImpedanceService service;
    QTemporaryDir appDir;
    std::string savedAppDir;
    std::string savedSign;
};

// Runs `act` once the service holds the answer to a request, from the
// events that the calculation serves while it waits for the answer, and
// then lets the answer go.
class WhileAnswerHeld {
public:
    WhileAnswerHeld(LoopbackImpedanceService& service, std::function<void()> act)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, &service, act] {
            if (service.HeldAnswers() == 0) return;
            m_poll.stop();
            act();
            service.Release();
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};

}  // namespace

TEST(CalculatorRequests, ForwardSendsTheSignedRecordInMicrometresAndColoursTheResult)
{
    RequestFixture r;
    ASSERT_TRUE(r.service.Listening());
    r.FillOuterSinglePage();
    MessageBoxAnswerer answerer;
    EXPECT_EQ(r.f.calc->calculateImpedanceRow(0, true, true), 0);

    ASSERT_EQ(r.service.Requests().size(), 1);
    EXPECT_EQ(r.service.BadSigns(), 0);
    const QJsonObject sent = r.LastRequest();
    EXPECT_EQ(Integer(sent, "calcutype"), 1);
    EXPECT_EQ(Integer(sent, "incerse"), 0);
    const std::pair<const char*, const char*> fields[] = {
        {"W1", "127.0000"}, {"H1", "100.0000"}, {"T1", "35.0000"}, {"Er1", "4.2000"},
        {"CEr", "3.5000"},  {"C1", "20.3000"},  {"impedance", "0.0000"}, {"H3", "0.0000"}};
    for (const auto& [name, value] : fields) EXPECT_EQ(Text(sent, name), value) << name;
    EXPECT_EQ(Text(sent, "version"), "1.0");

    // About 54.2 ohm against the demand of 50: red; the record keeps the
    // answer and the page's values, the cells show them.
    const double z = LoopbackImpedanceService::Impedance(sent);
    const ImpedanceParameters record = r.f.calc->rowRecord(0);
    EXPECT_NEAR(record.impedance, z, 1e-4);
    EXPECT_DOUBLE_EQ(record.W1, 0.127);
    EXPECT_EQ(r.Cell(0, 8)->text(), QString::number(z, 'f', 2));
    EXPECT_FALSE(r.Green(0));
    EXPECT_EQ(r.Cell(0, 5)->text(), "0.13");
    EXPECT_EQ(r.Cell(0, 6)->text(), "/");

    // A demand within 1.1 ohm of the answer: green, through the button.
    r.Cell(0, 0)->setText(QString::number(std::round(z)));
    r.FillOuterSinglePage();
    QTest::mouseClick(r.f.ui().pushButtonZ0Calculation, Qt::LeftButton);
    EXPECT_EQ(r.service.Requests().size(), 2);
    EXPECT_TRUE(r.Green(0));
    EXPECT_TRUE(answerer.Texts().isEmpty());
}

TEST(CalculatorRequests, PageInverseSolvesTheWidthAndKeepsTheAnswersPrecision)
{
    RequestFixture r;
    r.Box(0, 1)->setCurrentText("L2");
    ASSERT_EQ(r.f.ui().stackedWidget->currentIndex(), 1);  // inner single
    r.f.ui().lineEditZ0Calculation->setText("50");
    r.service.SetNextValues({100, 87.3});
    QTest::mouseClick(r.f.ui().pushButtonISW1Calculation, Qt::LeftButton);

    const QJsonObject sent = r.LastRequest();
    EXPECT_EQ(Integer(sent, "incerse"), 1);
    EXPECT_EQ(Integer(sent, "calcutype"), 2);
    EXPECT_EQ(Text(sent, "impedance"), "50.0000");
    const ImpedanceParameters record = r.f.calc->rowRecord(0);
    EXPECT_DOUBLE_EQ(record.W1, 0.1);
    EXPECT_DOUBLE_EQ(record.W2, 0.0873);  // from the answer, not from the two-decimal cell
    EXPECT_EQ(r.Cell(0, 5)->text(), "3.94");
    EXPECT_EQ(r.Cell(0, 8)->text(), "50.00");
    EXPECT_EQ(r.f.ui().lineEditISW1->text(), "3.94");

    // The bisection of the service itself, on an outer diff page: S1.
    r.Box(0, 1)->setCurrentText("L1");
    r.Box(0, 2)->setCurrentIndex(1);
    r.f.ui().lineEditODW1->setText("6");
    r.f.ui().lineEditZ0Calculation->setText("65");
    MessageBoxAnswerer answerer;
    EXPECT_EQ(r.f.calc->calculateInverse(0, 3), 0);
    EXPECT_TRUE(answerer.Texts().isEmpty());
    QJsonObject check = r.LastRequest();
    check[QStringLiteral("S1")] = QString::number(r.f.calc->rowRecord(0).S1 * 1000, 'f', 4);
    EXPECT_NEAR(LoopbackImpedanceService::Impedance(check), 65, 0.01);
    EXPECT_EQ(r.Cell(0, 6)->text(), r.f.calc->rowRecord(0).textS1(0));
}

TEST(CalculatorRequests, FailuresShowTheirMessageAndChangeTheRowAsTheirKindSays)
{
    RequestFixture r;
    r.Box(0, 1)->setCurrentText("L2");
    r.f.ui().lineEditZ0Calculation->setText("50");
    const ImpedanceParameters before = r.f.calc->rowRecord(0);
    r.f.calc->setActualImpedance(0, "47.00", false);

    // A refusal of the service: its message once, the page inverse leaves the row.
    r.service.SetMode(LoopbackImpedanceService::Mode::Refuse, 0, QStringLiteral("width out of range"));
    {
        MessageBoxAnswerer answerer;
        EXPECT_EQ(r.f.calc->calculateInverse(0, 1), -2);
        EXPECT_EQ(answerer.Texts(), QStringList({"width out of range"}));
    }
    EXPECT_EQ(r.f.calc->rowRecord(0), before);
    EXPECT_EQ(r.Cell(0, 8)->text(), "47.00");

    // The client's own failures: -1 for both, each with its message; a
    // forward calculation then shows an empty red result.
    const struct {
        LoopbackImpedanceService::Mode mode;
        int delayMs;
        const char* message;
    } failures[] = {{LoopbackImpedanceService::Mode::NotJson, 0, "parse response error"},
                    // Answered a minute on, long after the client gave up.
                    {LoopbackImpedanceService::Mode::Delay, kLateAnswerMs, "post data error"},
                    {LoopbackImpedanceService::Mode::Refuse, 0, "width out of range"}};
    for (const auto& failure : failures) {
        r.service.SetMode(failure.mode, failure.delayMs, QStringLiteral("width out of range"));
        r.f.calc->setActualImpedance(0, "47.00", true);
        MessageBoxAnswerer answerer;
        const int expected = failure.mode == LoopbackImpedanceService::Mode::Refuse ? -2 : -1;
        EXPECT_EQ(r.f.calc->calculateImpedanceRow(0, true, false), expected) << failure.message;
        EXPECT_EQ(answerer.Texts(), QStringList({failure.message}));
        EXPECT_EQ(r.Cell(0, 8)->text(), "") << failure.message;
        EXPECT_FALSE(r.Green(0)) << failure.message;
    }

    // Nobody listening: "post data error" without a wait; no row, nothing sent.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    r.PointAt(QStringLiteral("http://127.0.0.1:") + QString::number(port));
    const int sentBefore = r.service.Requests().size();
    MessageBoxAnswerer answerer;
    EXPECT_EQ(r.f.calc->calculateImpedanceRow(0, true, false), -1);
    EXPECT_EQ(r.f.calc->calculateImpedanceRow(5, true, false), -1);
    EXPECT_EQ(r.f.calc->calculateInverse(-1, 1), -1);
    EXPECT_EQ(answerer.Texts(), QStringList({"post data error"}));
    EXPECT_EQ(r.service.Requests().size(), sentBefore);
}

TEST(CalculatorRequests, AllCalculationSkipsNewRowsAndShowsNoMessage)
{
    RequestFixture r;
    QMetaObject::invokeMethod(r.f.calc.get(), "addNewImpedanceRecord");
    QMetaObject::invokeMethod(r.f.calc.get(), "addNewImpedanceRecord");
    r.Box(1, 1)->addItem(QStringLiteral("New"));
    r.Box(1, 1)->setCurrentText(QStringLiteral("New"));
    r.Box(2, 1)->setCurrentText("L2");
    r.Cell(0, 5)->setText("5");
    r.Cell(2, 5)->setText("4");
    // The first request (row 0) is answered long after the forward limit of
    // 3 s.
    r.service.SetNextMode(LoopbackImpedanceService::Mode::Delay, kLateAnswerMs);
    MessageBoxAnswerer answerer;
    QTest::mouseClick(r.f.ui().pushButtonAllCalculation, Qt::LeftButton);

    const QList<QJsonObject> sent = r.service.Requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(Integer(sent[0], "calcutype"), 1);
    EXPECT_EQ(Integer(sent[1], "calcutype"), 2);
    EXPECT_TRUE(answerer.Texts().isEmpty());
    EXPECT_EQ(r.Cell(0, 8)->text(), "");
    EXPECT_FALSE(r.Green(0));
    EXPECT_EQ(r.Cell(1, 8)->text(), "");
    EXPECT_EQ(r.Cell(2, 8)->text(), QString::number(LoopbackImpedanceService::Impedance(sent[1]), 'f', 2));
    EXPECT_EQ(r.f.calc->impedanceRow(), 2);  // the last row shown
}

TEST(CalculatorRequests, InverseAllSolvesSpacingOfADiffRowFromTheDefaultWidth)
{
    RequestFixture r;
    QMetaObject::invokeMethod(r.f.calc.get(), "addNewImpedanceRecord");
    r.Box(0, 2)->setCurrentIndex(1);  // Diff, width cell empty
    r.Cell(0, 0)->setText("65");
    r.Box(1, 1)->setCurrentText("L3");  // inner Single, width given
    r.Cell(1, 5)->setText("5");
    QTest::mouseClick(r.f.ui().pushButtonAllInverseCalculation, Qt::LeftButton);

    const QList<QJsonObject> sent = r.service.Requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(r.service.BadSigns(), 0);
    EXPECT_EQ(Text(sent[0], "W1"), "152.4000");
    EXPECT_EQ(Text(sent[0], "W2"), "127.0000");  // less the outer layer's 1 mil
    EXPECT_EQ(Integer(sent[0], "incerse"), 3);
    EXPECT_EQ(Text(sent[0], "impedance"), "65.0000");
    const ImpedanceParameters diff = r.f.calc->rowRecord(0);
    EXPECT_DOUBLE_EQ(diff.W1, 0.1524);
    EXPECT_GT(diff.S1, 0);
    EXPECT_EQ(r.Cell(0, 5)->text(), "6.00");
    EXPECT_EQ(r.Cell(0, 6)->text(), diff.textS1(0));
    EXPECT_EQ(r.Cell(0, 8)->text(), "65.00");
    EXPECT_TRUE(r.Green(0));

    EXPECT_EQ(Integer(sent[1], "incerse"), 1);
    EXPECT_EQ(Text(sent[1], "W1"), "127.0000");
    QJsonObject check = sent[1];
    check[QStringLiteral("W1")] = QString::number(r.f.calc->rowRecord(1).W1 * 1000, 'f', 4);
    EXPECT_NEAR(LoopbackImpedanceService::Impedance(check), 50, 0.01);
    EXPECT_EQ(r.Cell(1, 8)->text(), "50.00");

    // A refused row: its result empties and turns red.
    r.service.SetMode(LoopbackImpedanceService::Mode::Refuse, 0, QStringLiteral("no"));
    MessageBoxAnswerer answerer;
    r.f.calc->inverseCalculationAllImpedance();
    EXPECT_EQ(r.Cell(0, 8)->text(), "");
    EXPECT_FALSE(r.Green(0));
    EXPECT_TRUE(answerer.Texts().isEmpty());
}

TEST(CalculatorRequests, WhileARequestWaitsTheRowsAndTheStackUpStayAsTheyAre)
{
    RequestFixture r;
    QMetaObject::invokeMethod(r.f.calc.get(), "addNewImpedanceRecord");
    r.f.ui().tableWidgetImpedance->selectRow(0);
    r.f.calc->showImpedanceRow(0);
    r.service.SetMode(LoopbackImpedanceService::Mode::Hold);
    const Ui_zrImpedanceCalcu& ui = r.f.ui();
    bool checked = false;
    // While the service holds the answer, the window is looked at; then
    // the answer goes.
    const WhileAnswerHeld look(r.service, [&] {
        checked = true;
        EXPECT_EQ(r.service.Requests().size(), 1);
        EXPECT_TRUE(r.f.calc->isCalculationPending());
        for (QWidget* w : QList<QWidget*>{ui.pushButtonZ0Calculation, ui.pushButtonAllCalculation,
                                          ui.pushButtonAllInverseCalculation, ui.pushButtonISW1Calculation,
                                          ui.tableWidgetImpedance, ui.tableWidgetStack, ui.lineEditLayerCnt,
                                          ui.comboBoxUnit, ui.comboBoxBoardThickness})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // Deleting the row, re-opening the board, a second calculation: refused.
        r.f.calc->delImpedanceAction();
        EXPECT_EQ(ui.tableWidgetImpedance->rowCount(), 2);
        r.f.calc->SetBoardInfo(6, "1.6", "en");
        EXPECT_EQ(r.f.calc->currentLayerCount(), 4);
        r.f.calc->pushButtonZ0Calculation();
        r.f.calc->calculationAllImpedance();
        EXPECT_EQ(r.service.Requests().size(), 1);
    });
    EXPECT_EQ(r.f.calc->calculateImpedanceRow(0, false, false), 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(r.f.calc->isCalculationPending());
    EXPECT_GT(r.f.calc->rowRecord(0).impedance, 0);
    EXPECT_TRUE(ui.tableWidgetImpedance->isEnabled());
    EXPECT_TRUE(ui.pushButtonISW1Calculation->isEnabled());
    EXPECT_TRUE(ui.lineEditLayerCnt->isEnabled());
    EXPECT_FALSE(ui.lineEditOSW2->isEnabled());  // disabled by design before, still disabled
    // The guard does not outlive the calculation.
    r.f.calc->SetBoardInfo(6, "1.6", "en");
    EXPECT_EQ(r.f.calc->currentLayerCount(), 6);
}

TEST(CalculatorRequests, AnAnswerForARecordChangedMeanwhileIsDropped)
{
    RequestFixture r;
    r.service.SetMode(LoopbackImpedanceService::Mode::Hold);
    ImpedanceParameters changed = r.f.calc->rowRecord(0);
    changed.W1 = 0.2;
    const WhileAnswerHeld change(r.service, [&] { r.f.calc->storeRowRecord(0, changed); });
    EXPECT_EQ(r.f.calc->calculateImpedanceRow(0, false, false), -1);
    EXPECT_EQ(r.f.calc->rowRecord(0), changed);
    EXPECT_EQ(r.Cell(0, 8)->text(), "");
}

TEST(CalculatorRequests, OnlyAReportExportAddsTheUsageRecord)
{
    RequestFixture r;
    QList<ZrOperationInfo> offered;
    ZrNetConnect::GetInstance()->SetRecordHook([&](const ZrOperationInfo& info) { offered.append(info); });
    r.f.calc->onProcessOptUpdata(4, 160, 3, 0);
    EXPECT_TRUE(offered.isEmpty());
    // Through the signal: queued, so after the emitting code has returned.
    Q_EMIT r.f.calc->ProcessOptUpdata(6, 115, 0, 1);
    EXPECT_TRUE(offered.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].operationId, 44);
    EXPECT_EQ(offered[0].layerCount, 6);
    EXPECT_EQ(offered[0].firstLogin, 0);
    EXPECT_EQ(offered[0].boardThickness, 115);
    EXPECT_EQ(offered[0].impedanceCalculations, 0);
    EXPECT_EQ(offered[0].impedanceExport, 1);
    EXPECT_TRUE(offered[0].bomMd5.isEmpty());
}
