// A user's order from the desktop against the local service it started:
// logged in, the bundled sample opened, a DFM run, the price in the order
// panel, "Order" clicked, and the order's job opened in a new tab from the
// question that follows, loaded through the job loader from the service
// (which the desktop started on the ports it picked).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/BoardKitManage.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrLocalService.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "fetchagent/FetchCommon.h"
#include "programs/service/tests/desktop_fixture.h"

namespace {

using desktopfix::kWaitMs;
using desktopfix::Shown;

void Save(const QImage& picture, const QString& name) {
    const QString folder = QString::fromUtf8(PELLORA_PICTURE_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + "/" + name));
}

std::vector<std::wstring> LayerNames(ZrGLWidget* view) {
    std::vector<std::wstring> names;
    ZrJob* job = view ? view->winMsg->workspace->GetCurJob() : nullptr;
    if (job)
        for (ZrLayer* layer : job->GetLayers()) names.push_back(layer->GetName());
    std::sort(names.begin(), names.end());
    return names;
}

// The sample's files copied into a folder of the test's.
QList<QUrl> SampleCopy(const QString& folder) {
    const QString sample = QString::fromUtf8(PELLORA_SOURCE_DIR) + "/samples/arduino-uno";
    QDir().mkpath(folder);
    QStringList names;
    for (const QString& name : QDir(sample).entryList(QStringList{QStringLiteral("arduino-uno.*")}, QDir::Files)) {
        QFile::copy(sample + "/" + name, folder + "/" + name);
        names << name;
    }
    return loadfix::FileUrls(folder, names);
}

TEST(DesktopOrder, PricedOrderedAndTheOrdersJobOpensInANewTab) {
    desktopfix::LinkServiceBesideTest();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The job loader's settings name the service as its job server; the
    // service picks its ports.
    desktopfix::ConfigurePortZero(dir.path() + "/app", dir.path() + "/program");

    BoardKitManage::GetInstance()->ShowNoLoginWidget();
    ZrMainWindow* window = Shown<ZrMainWindow>();
    ASSERT_NE(window, nullptr);
    ZrLogin* login = Shown<ZrLogin>();
    ASSERT_NE(login, nullptr);
    login->Form().lineEdit->setText(QStringLiteral("buyer@example.com"));
    login->Form().lineEdit_2->setText(QStringLiteral("a password"));
    QTest::mouseClick(login->Form().btn_ok, Qt::LeftButton);
    ASSERT_EQ(ZrNetConnect::GetInstance()->GetLoginState(), 1);

    auto* audit = qobject_cast<ZrAuditWidget*>(window->TabWidget()->AuditWindow());
    ASSERT_NE(audit, nullptr);
    ZrGLWidget* board = audit->GetCurrentGLWidget();
    ASSERT_NE(board, nullptr);
    QSignalSpy loaded(board, &ZrGLWidget::CloseProgressDlg);
    board->OpenFileUrl(SampleCopy(dir.path() + "/arduino-uno"));
    ASSERT_TRUE(loaded.wait(120000));
    ASSERT_TRUE(QTest::qWaitFor([board] { return board->winMsg->ready && !board->IsLoading(); }, kWaitMs));
    const std::vector<std::wstring> ordered = LayerNames(board);
    ASSERT_GE(ordered.size(), 5u);

    // The DFM run; the order panel asks for a price when it ends.
    ZrAuditOP* panel = audit->rightPanel;
    QSignalSpy valued(panel, &ZrAuditOP::ValuationFinished);
    QPushButton* dfm = audit->leftPanel->findChild<QPushButton*>(QStringLiteral("btn_dfm"));
    ASSERT_NE(dfm, nullptr);
    QTest::mouseClick(dfm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([audit] { return audit->RunInProgress(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([audit] { return !audit->RunInProgress() && audit->RunView() == nullptr; }, 600000));
    ASSERT_TRUE(QTest::qWaitFor([&valued] {
        for (const QList<QVariant>& call : valued)
            if (call.at(0).toInt() == 0) return true;
        return false;
    }, kWaitMs));
    auto* price = panel->findChild<QLabel*>(QStringLiteral("label_price"));
    ASSERT_NE(price, nullptr);
    EXPECT_NE(price->text(), QStringLiteral("0.00"));
    EXPECT_GT(price->text().toDouble(), 0.0) << price->text().toStdString();
    if (audit->preview->isVisible()) audit->preview->close();
    desktopfix::Settle(board);
    Save(desktopfix::Picture(window, board), "123-price.png");

    // "Order": the order is placed, and the question that follows opens its
    // job; the user answers Yes.
    bool asked = false;
    QString question;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The message box shows its inner standard box only.
        QMessageBox* box = Shown<QMessageBox>();
        if (!box || asked || !box->button(QMessageBox::Yes) || !qobject_cast<ZrMessageBox*>(box->parent())) return;
        asked = true;
        question = box->text();
        QImage shot = desktopfix::Picture(window, board);
        {
            QPainter painter(&shot);
            painter.drawImage(box->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), box->grab().toImage());
        }
        Save(shot, "123-order-question.png");
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    answer.start(100);
    const int tabs = audit->findChild<CTabWidget*>()->count();
    QPushButton* order = panel->findChild<QPushButton*>(QStringLiteral("btn_order"));
    ASSERT_NE(order, nullptr);
    QTest::mouseClick(order, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&asked] { return asked; }, kWaitMs));
    answer.stop();
    EXPECT_TRUE(question.contains(QStringLiteral("Order 1 is placed."))) << question.toStdString();

    CTabWidget* designTabs = audit->findChild<CTabWidget*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return designTabs->count() == tabs + 1; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([audit] { return !audit->WebJobLoading(); }, 120000));
    // The job's tab in front, its view done with the load.
    ASSERT_TRUE(QTest::qWaitFor(
        [audit, board] {
            ZrGLWidget* front = audit->GetCurrentGLWidget();
            return front && front != board && front->winMsg->ready && !front->IsLoading();
        },
        kWaitMs));
    ZrGLWidget* job = audit->GetCurrentGLWidget();
    EXPECT_EQ(designTabs->tabText(designTabs->indexOf(job)), QStringLiteral("Order 1"));
    EXPECT_EQ(LayerNames(job), ordered);
    // The job's board is drawn: its layers' colours in the view's frame.
    EXPECT_TRUE(QTest::qWaitFor([job] { return desktopfix::Colours(job->BoardWindow()->Frame()) > 5; }, kWaitMs));
    desktopfix::Settle(job);
    Save(desktopfix::Picture(window, job), "123-order-job.png");

    for (auto* service : QCoreApplication::instance()->findChildren<ZrLocalService*>()) service->Stop();
    delete window;
    fetchagent::SetProgramFolderForTests(std::string());
    ServiceClientSettings::Instance().SetAppDir(std::string());
}

}  // namespace
