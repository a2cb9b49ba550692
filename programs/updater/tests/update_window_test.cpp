/*
 * Checks the update window's layout and progress display, the style sheet, the translated texts
 * and what closing the window does to a running download. The display tests call the window's
 * slots directly without a worker, while the closing test connects it to a real worker and a slow
 * loopback server. Style sheet and palette belong to the one application object of the process, so
 * the test that changes them restores them.
 */
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProcessEnvironment>

#include "programs/updater/RIDeradivizEdadud.h"
#include "programs/updater/UpdateStart.h"
#include "programs/updater/tests/UpdateLoopback.h"

using namespace updater_test;

TEST(UpdateWindow, ShowsProgressAsNameAndTwoDecimalsOrABusyBar) {
    RIDeradivizEdadud window(nullptr);
    const RIDeradivizEdadudClass& form = window.Form();
    EXPECT_EQ(window.size(), QSize(630, 110));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.labelTip->geometry(), QRect(10, 20, 561, 21));
    EXPECT_EQ(form.progressDown->geometry(), QRect(80, 50, 520, 23));
    EXPECT_EQ(form.progressDown->maximum(), 100);
    EXPECT_TRUE(form.labelTip->text().isEmpty());

    // The bar takes the whole part of the percentage, here 35, while the text shows it with two
    // decimals.
    window.downLoadProgress("Pellora", 35.5);
    EXPECT_EQ(form.progressDown->value(), 35);
    EXPECT_EQ(form.progressDown->format(), "Pellora:35.50");
    // A negative percentage means that the progress is unknown: the maximum becomes 0, which Qt
    // draws as a busy bar, and the text is the name alone.
    window.downLoadProgress("big.bin", -1);
    EXPECT_EQ(form.progressDown->maximum(), 0);  // busy
    EXPECT_EQ(form.progressDown->format(), "big.bin");
    // A known percentage must bring the maximum back to 100. The bar cuts 99.999 down to 99, but
    // the two decimals of the text round it to 100.00.
    window.downLoadProgress("big.bin", 99.999);
    EXPECT_EQ(form.progressDown->maximum(), 100);
    EXPECT_EQ(form.progressDown->value(), 99);
    EXPECT_EQ(form.progressDown->format(), "big.bin:100.00");
    window.setTip("checking");
    EXPECT_EQ(form.labelTip->text(), "checking");
}

TEST(UpdateWindow, TheStyleSheetGivesThePaletteItsColour) {
    QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    const QPalette before = application->palette();
    update_start::LoadStyleSheet(*application, ":/RIDeradivizEdadud/skin/gray.css");
    EXPECT_EQ(application->palette().color(QPalette::Window), QColor("#F0F0F0"));
    EXPECT_TRUE(application->styleSheet().contains("#A9A9A9"));
    update_start::LoadStyleSheet(*application, ":/RIDeradivizEdadud/skin/none.css");  // missing: kept
    EXPECT_TRUE(application->styleSheet().contains("#A9A9A9"));
    application->setStyleSheet(QString());
    application->setPalette(before);
    for (const char* picture : {"main.ico", "image/msg_error.png", "image/titleclose.png"}) {
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/RIDeradivizEdadud/skin/") + picture)) << picture;
    }
}

// The title follows the system locale, which a process reads once: the
// Chinese case runs in a child process of this test program.
TEST(UpdateWindow, TheTitleIsTranslatedForTheSystemLocale) {
    // The variable is set only for the child processes started below. It marks the run that checks
    // the texts, and without this branch the children would start children of their own.
    if (qEnvironmentVariableIsSet("UPDATER_TEST_EXPECT_TITLE")) {
        QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        update_start::InstallTranslation(*application);
        EXPECT_EQ(update_start::MainTitle(), QString::fromUtf8(qgetenv("UPDATER_TEST_EXPECT_TITLE")));
        EXPECT_EQ(QCoreApplication::translate("ZRThreadDownLoad", "updatestart"),
                  QString::fromUtf8(qgetenv("UPDATER_TEST_EXPECT_TIP")));
        return;
    }
    const struct {
        const char* lang;
        const char* title;
        const char* tip;
    } cases[] = {{"zh_CN.UTF-8", "远程升级", "开始更新数据"}, {"en_US.UTF-8", "Remote Upgrade", "Start updating data"}};
    for (const auto& c : cases) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These three take precedence over LANG, so a value inherited from the caller would
        // override the language of the case.
        environment.remove("LC_ALL");
        environment.remove("LC_MESSAGES");
        environment.remove("LANGUAGE");
        environment.insert("LANG", c.lang);
        environment.insert("UPDATER_TEST_EXPECT_TITLE", QString::fromUtf8(c.title));
        environment.insert("UPDATER_TEST_EXPECT_TIP", QString::fromUtf8(c.tip));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=UpdateWindow.TheTitleIsTranslatedForTheSystemLocale"});
        ASSERT_TRUE(child.waitForFinished(kHangMs));
        // A failed expectation in the child gives a non-zero exit code; its output is added so
        // that the cause can be read here.
        EXPECT_EQ(child.exitCode(), 0) << c.lang << "\n" << child.readAll().toStdString();
    }
}

using UpdateWindowClose = UpdateLoopback;

TEST_F(UpdateWindowClose, ClosingDuringADownloadWaitsForTheWorkerWhichInstallsNothing) {
    ServeSlowly("big.bin");

    auto* worker = new ZRThreadDownLoad();
    worker->SetQuitWhenDone(false);
    RIDeradivizEdadud window(worker);
    window.show();
    // The bar shows the file's name once the worker's first report of its
    // bytes has come through.
    ASSERT_TRUE(WaitFor([&window] { return window.Form().progressDown->format().startsWith("big.bin"); }));
    window.close();
    // Checked without waiting, so close() itself must not return before the worker has ended.
    EXPECT_TRUE(worker->isFinished());
    EXPECT_FALSE(FileExists(app + "/big.bin"));
    // A single request: the broken-off download is not tried again after the close, though the
    // main program is still started.
    EXPECT_EQ(RequestPaths().count("/Tollvane/big.bin"), 1);
    EXPECT_EQ(Starts(), QStringList{MainStart()});
}
