/*
 * Decides whether an update is due by fetching the server's list into a private cache folder and
 * comparing it with the list beside the program. The check itself installs nothing; free functions
 * start the separate updater program, with raised rights where its folder needs them, and report a
 * failed start. The last part lets an owner wait for a background thread by polling.
 */
#include "deskshell/shell/ZRCheckUpdateState.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/QHttpDownLoad.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "platform/Folders.h"

namespace {

constexpr int kDownloadTries = 2;
const char* const kListName = "updata.xml";
const char* const kNewListName = "updata_new.xml";
const char* const kUpdaterName = "Update";
// An update list is a few hundred entries; a larger file is not one.
constexpr qint64 kMaxListBytes = 16 << 20;

const QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `path` and makes it private; false when it is no folder of ours
// (a link planted in its place is not followed).
bool MakePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    // Tested before exists, which follows links and would report a link to a missing target as
    // absent.
    if (info.isSymLink()) return false;
    if (!info.exists() && !QDir().mkpath(path)) return false;
    // Permissions are set on an existing folder too, so one left with a wider mode is narrowed.
    // This fails for a folder of another user, which is then refused.
    return QFileInfo(path).isDir() && QFile::setPermissions(path, kPrivateFolder);
}

}  // namespace

ZRCheckUpdateState::ZRCheckUpdateState(QObject* parent)
    : QObject(parent), m_programDir(QString::fromStdString(platform::ProgramDir()))
{
}

ZRCheckUpdateState::~ZRCheckUpdateState() = default;

// An empty result means refusal or failure. Channel "beta/" becomes "beta" and gives a folder of
// that name below tmpUpdata, while "a/b" is refused.
QString ZRCheckUpdateState::DownloadFolder(const QString& channel)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return QString();
    // The channel folder is one plain name (a trailing separator, as the
    // Windows form "Tollard\\" has, is dropped); anything that could leave
    // the download folder is refused.
    QString name = channel;
    while (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) name.chop(1);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        return QString();
    // The cache folder is made separately so that its own permissions are left alone; the private
    // mode applies from the next level down.
    QDir().mkpath(cache);
    QString folder = cache + QStringLiteral("/Pellora");
    // The path grows by one level per round. The first, empty level checks the application's
    // folder itself, and an empty channel checks tmpUpdata a second time.
    for (const QString& level : {QString(), QStringLiteral("/tmpUpdata"), name.isEmpty() ? QString() : QLatin1Char('/') + name}) {
        folder += level;
        if (!MakePrivateFolder(folder)) return QString();
    }
    return folder;
}

bool ZRCheckUpdateState::ReadList(const QString& path, QVector<ZrUpdateEntry>& entries)
{
    // Cleared first, so a failed read leaves no entries of an earlier list behind.
    entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes) return false;
    QDomDocument document;
    if (!document.setContent(&file)) return false;
    const QDomElement files = document.documentElement().firstChildElement(QStringLiteral("files"));
    if (files.isNull()) return false;
    for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        ZrUpdateEntry entry{e.attribute(QStringLiteral("ver")), e.attribute(QStringLiteral("path")),
                            e.attribute(QStringLiteral("md5"))};
        if (entry.ver.isEmpty() || entry.path.isEmpty()) continue;
        entries.append(entry);
    }
    return true;
}

QVector<ZrUpdateEntry> ZRCheckUpdateState::NeededEntries(const QVector<ZrUpdateEntry>& local,
                                                        const QVector<ZrUpdateEntry>& server)
{
    QVector<ZrUpdateEntry> needed;
    for (const ZrUpdateEntry& entry : server) {
        bool present = false;
        for (const ZrUpdateEntry& have : local)
            if (have.path == entry.path && have.ver == entry.ver) present = true;
        if (!present) needed.append(entry);
    }
    return needed;
}

bool ZRCheckUpdateState::CheckUpdate()
{
    const QString baseUrl = net_facade_settings::UpdateUrl();
    if (baseUrl.isEmpty()) return false;
    const QString folder = DownloadFolder(net_facade_settings::UpdateChannel());
    if (folder.isEmpty()) return false;
    const QString newList = folder + QLatin1Char('/') + QLatin1String(kNewListName);
    bool downloaded = false;
    for (int attempt = 0; attempt < kDownloadTries && !downloaded; ++attempt) {
        // Removes the list of an earlier run or try, so that what is read below comes from this
        // download.
        QFile::remove(newList);
        QHttpDownLoad download;
        // The list name is appended directly, so the base address has to end with its separator. A
        // result of 0 is success.
        downloaded = download.downLoadFile(baseUrl + QLatin1String(kListName), newList) == 0;
    }
    if (!downloaded) return false;

    QVector<ZrUpdateEntry> local;
    // The result is ignored on purpose: without a readable local list the vector stays empty and
    // every server entry counts as needed.
    ReadList(m_programDir + QLatin1Char('/') + QLatin1String(kListName), local);
    QVector<ZrUpdateEntry> server;
    if (!ReadList(newList, server) || server.isEmpty()) return false;
    return !NeededEntries(local, server).isEmpty();
}

bool RunProgramAsAdmin(const QString& program, const QString& parameters)
{
    const QString path = QDir::toNativeSeparators(program);
    // One argument, as it stands: the proxy text the update notice passes may
    // hold blanks or quotes, which must not become further arguments.
    const QStringList arguments = parameters.isEmpty() ? QStringList() : QStringList{parameters};
    const QFileInfo info(path);
    // Checked here because a start through pkexec reports only that pkexec itself started, not
    // that the program exists or that the user agreed.
    if (!info.isFile() || !info.isExecutable()) return false;
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (!QFileInfo(info.absolutePath()).isWritable() && !pkexec.isEmpty())
        return QProcess::startDetached(pkexec, QStringList{info.absoluteFilePath()} + arguments);
    return QProcess::startDetached(info.absoluteFilePath(), arguments);
}

bool StartUpdater(const QString& programDir, QWidget* parent, const QString& parameters)
{
    if (RunProgramAsAdmin(programDir + QLatin1Char('/') + QLatin1String(kUpdaterName), parameters)) return true;
    auto* box = new ZrMessageBox(parent);
    // The box is shown without blocking and outlives this call, so it deletes itself once closed.
    QObject::connect(box, &ZrMessageBox::BeClosed, box, &QObject::deleteLater);
    box->addButton(QMessageBox::Ok);
    box->setText(ZRCheckUpdateState::tr("The updater could not be started."));
    box->show();
    return false;
}

void SleepMs(int ms)
{
    // Negative times become 0; cast to unsigned they would turn into an enormous wait.
    QThread::msleep(static_cast<unsigned long>(ms > 0 ? ms : 0));
}

// Blocks the caller, whose events stand still meanwhile. Called from the thread itself it would
// not return, as that thread is still running.
void ZRCheckUpdateThread::WaitFinished()
{
    // A thread that never started is done as well (isFinished alone would
    // wait for it for ever).
    while (isRunning()) SleepMs(100);
}
