/*
 * Holds the interface's shared state in one lazily made object and offers the set-up steps as
 * separate calls. The data folder comes first: the log file and the settings file both lie in it.
 * Font and style steps do nothing when the running application object is not of the kind they
 * need. The history path is kept in memory and mirrored to the settings file.
 */
#include "deskshell/shell/ZrApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>

#include <cstdint>

#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrDataFolder.h"
#include "deskshell/shell/ZrLog.h"
#include "platform/Folders.h"
#include "platform/Logger.h"

#ifndef PELLORA_VERSION_TEXT
// Lets a build that defines no version compile; the version text is then empty.
#define PELLORA_VERSION_TEXT ""
#endif

QMutex g_outputSummaryMutex;
QMutex g_copperAreaMutex;
QMutex g_fileCompareMutex;
QList<DeskShell*> g_documentWindows;
QFont g_reportFont12(QStringLiteral("Microsoft Yahei"), 12, 50);
QFont g_reportFont14(QStringLiteral("Microsoft Yahei"), 14);
QFont g_reportFont22(QStringLiteral("Microsoft Yahei"), 22);

namespace {

ZrApp* g_app = nullptr;

// 10 MiB, as 10 * 1024 * 1024 bytes.
constexpr std::uint64_t kLogFileLimit = 10485760;
constexpr int kLogFilesKept = 1;

}  // namespace

ZrApp::ZrApp(QObject* parent) : QObject(parent)
{
    // The forms and style sheets name the Windows font "Microsoft Yahei",
    // also by its Chinese name; Linux has neither, and a fallback without
    // Chinese glyphs would show the Chinese texts as boxes. WenQuanYi Micro
    // Hei (fonts-wqy-microhei) stands in for both names in every window.
    const QString substitute = QStringLiteral("WenQuanYi Micro Hei");
    QFont::insertSubstitution(QString::fromUtf8("微软雅黑"), substitute);
    QFont::insertSubstitution(QStringLiteral("Microsoft Yahei"), substitute);
}

ZrApp* ZrApp::GetInstance()
{
    // The first call belongs after the Qt application object is made and on its thread, since that
    // object becomes the parent.
    if (!g_app) g_app = new ZrApp(QCoreApplication::instance());
    return g_app;
}

void ZrApp::InitDataFolder()
{
    m_dataPath = zrdata::DefaultDataFolder();
    zrdata::Provision(QString::fromStdString(platform::ProgramDir()), m_dataPath);
    // Reads from the folder set above, so it must follow the provisioning.
    LoadHistoryPath();
}

void ZrApp::CopyFileIfMissing(const QString& name)
{
    zrdata::CopyIfMissing(QString::fromStdString(platform::ProgramDir()), m_dataPath, name);
}

void ZrApp::InitLog()
{
    using namespace platform::log;
    SetLevel(Level::Trace);
    AddDestination("debugger", MakeStandardErrorDestination());
    // Before InitDataFolder the path is empty, and the log then goes to the two standard streams
    // alone.
    if (!m_dataPath.isEmpty()) {
        const QString file = m_dataPath + QStringLiteral("/log.txt");
        AddDestination("file", MakeFileDestination(file.toStdString(), kLogFileLimit, kLogFilesKept));
    }
    AddDestination("console", MakeStandardOutputDestination());
    // Installed last, so that Qt's messages find the destinations in place.
    ZrInstallQtLogHandler();
}

void ZrApp::InitScreenAndVersion()
{
    m_dpiScale = 1.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Whole dots per inch, as the screen's device context gives them (an
        // X screen reports 143.86 for its 144).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_dpiScale = qRound(screen->logicalDotsPerInchX()) / 96.0;
    }
    m_version = GetFileVersion();
}

void ZrApp::InitFont()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setFont(QFont(QStringLiteral("Microsoft Yahei"), 9));
}

void ZrApp::InitStyleSheet()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    QFile file(QStringLiteral(":/qss/gray.css"));
    // If the resource cannot be opened, the present style stays.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    app->setStyleSheet(QString::fromUtf8(file.readAll()));
}

QString ZrApp::GetFileVersion() const
{
    // The macro must expand to a string literal, because QStringLiteral builds the text at compile
    // time.
    return QStringLiteral(PELLORA_VERSION_TEXT);
}

void ZrApp::LoadHistoryPath()
{
    QJsonObject object;
    // An unreadable file leaves the present path alone; a readable one without the key sets it to
    // empty.
    if (ZrBasicSettings(m_dataPath).Read(object))
        m_historyPath = object.value(QStringLiteral("history_path")).toString();
}

void ZrApp::SetHistoryPath(QString path)
{
    if (path == m_historyPath) return;
    // Memory is changed before the file and the write result is not looked at, so the new path
    // holds for this run even when it could not be saved.
    m_historyPath = path;
    ZrBasicSettings(m_dataPath).SetHistoryPath(path);
}
