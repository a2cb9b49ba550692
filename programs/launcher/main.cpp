// Pellora: binds the launcher's host to the shell facade, the Qt application
// object and the system's clocks, then runs the launcher.
#include <QApplication>
#include <QIcon>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "deskshell/shell/BoardKitManage.h"
#include "platform/Folders.h"
#include "programs/launcher/Launcher.h"

namespace {

class ApplicationHost : public launcher::LauncherHost {
public:
    explicit ApplicationHost(QApplication& app) : m_app(app) {}

    void SetAppStatus(bool status) override { BoardKitManage::GetInstance()->SetAppStatus(status); }
    void ShowNoLoginWidget() override { BoardKitManage::GetInstance()->ShowNoLoginWidget(); }
    int RunNoUI(const std::string& jobName, const std::string& inputPath) override {
        // The run draws its pictures one after another on this thread; the
        // software renderer's worker threads (one per core unless told)
        // would only add their start and a hand-over to every picture. A
        // count the user set stays.
        ::setenv("LP_NUM_THREADS", "0", 0);
        return BoardKitManage::GetInstance()->RunNoUI(QString::fromLocal8Bit(jobName.c_str()),
                                                      QString::fromLocal8Bit(inputPath.c_str()));
    }
    std::vector<std::string> RunSummary() override {
        std::vector<std::string> lines;
        for (const QString& line : BoardKitManage::GetInstance()->LastRunSummary())
            lines.push_back(line.toLocal8Bit().toStdString());
        return lines;
    }
    std::vector<std::string> RunWarnings() override {
        std::vector<std::string> lines;
        for (const QString& line : BoardKitManage::GetInstance()->LastRunWarnings())
            lines.push_back(line.toLocal8Bit().toStdString());
        return lines;
    }
    std::string RulesPath() override { return BoardKitManage::GetInstance()->LastRunRules().toLocal8Bit().toStdString(); }
    void SetWindowIcon(const std::string& resourcePath) override {
        m_app.setWindowIcon(QIcon(QString::fromUtf8(resourcePath.c_str())));
    }
    int RunEventLoop() override { return m_app.exec(); }

    std::uint64_t TickMs() override {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
    }
    launcher::LocalDate Today() override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    }
    std::string ProgramDir() override { return platform::ProgramDir(); }

private:
    QApplication& m_app;
};

}  // namespace

int main(int argc, char** argv) {
    // Decided before the application object exists: Qt aborts in its
    // constructor when its platform cannot start.
    switch (launcher::ChooseQtPlatform(argc, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                       std::getenv("WAYLAND_DISPLAY"))) {
    case launcher::QtPlatformChoice::NoDisplay:
        std::fprintf(stderr, "%s\n", launcher::kNoDisplayMessage);
        return launcher::kStatusNoDisplay;
    case launcher::QtPlatformChoice::Offscreen:
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        break;
    case launcher::QtPlatformChoice::AsConfigured:
        break;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options out of argv; what is left is the list
    // that Qt's arguments() gives, with each argument's bytes as given.
    std::vector<std::string> args(argv, argv + argc);
    ApplicationHost host(app);
    return launcher::RunLauncher(args, host, std::cout, std::cerr);
}
