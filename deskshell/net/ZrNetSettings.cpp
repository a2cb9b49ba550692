// The facade's per-user settings (basic.json through the shell's settings
// file writer), the sales channel, the file utilities and the clean-up of
// the download and upload folders at the end of the process.
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <ctime>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "platform/ProtectedData.h"

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// The entry itself, a symbolic link never followed.
struct EntryState {
    // Stays false when lstat fails for whatever reason, and the other fields then keep their
    // defaults, so callers treat an unreadable entry as absent.
    bool exists = false;
    bool link = false;
    bool folder = false;
    std::time_t modified = 0;
};

// Because lstat reports on the entry itself, a link to a folder comes back with link true and
// folder false. The removal code relies on this to stay out of linked folders.
EntryState StateOf(const QString& path) {
    EntryState s;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.link = S_ISLNK(st.st_mode);
    s.folder = S_ISDIR(st.st_mode);
    s.modified = st.st_mtime;
    return s;
}

// Hidden and System bring in dot files, broken links and special files; if they were left out,
// RemoveDirectory would leave them behind and its rmdir would fail. NoDotAndDotDot keeps the
// recursion from climbing into the parent.
QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Makes a file or folder (never a link) writable by its owner.
void MakeWritable(const QString& path, bool folder) {
    // Bits are added to the present permissions and none are taken away. QFile follows links here,
    // which is why callers rule links out first.
    QFile::Permissions p = QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner;
    // Without the execute bit the owner could list a folder but not reach the entries in it.
    if (folder) p |= QFileDevice::ExeOwner;
    QFile::setPermissions(path, p);
}

// A link or a file is removed as it is; a folder with its content.
bool RemoveEntry(const QString& path, const EntryState& state) {
    // RemoveDirectory calls back into this function for its entries, so the two together walk the
    // tree depth first.
    if (state.folder) return ZrNetConnect::RemoveDirectory(path);
    if (!state.link) MakeWritable(path, false);
    return QFile::remove(path);
}

}  // namespace

QString ZrNetConnect::GetCachePath() const {
    return ZrBasicSettings(m_dataPath).GetCachePath();
}

void ZrNetConnect::SetCachePath(const QString& path) {
    ZrBasicSettings(m_dataPath).SetCachePath(path);
}

int ZrNetConnect::GetCacheTime() const {
    return ZrBasicSettings(m_dataPath).GetCacheTime();
}

void ZrNetConnect::SetCacheTime(int days) {
    ZrBasicSettings(m_dataPath).SetCacheTime(days);
}

QString ZrNetConnect::GetStackCachePath() const {
    return ZrBasicSettings(m_dataPath).GetStackCachePath();
}

void ZrNetConnect::SetStackCachePath(const QString& path) {
    ZrBasicSettings(m_dataPath).SetStackCachePath(path);
}

// The order matters: ApplyProxy hands on what LoadProxy has just put into m_proxy.
// LoadSalesChannel reads from m_programPath, so SetProgramPath has to come before this call.
void ZrNetConnect::LoadSettings() {
    LoadSalesChannel();
    LoadProxy();
    ApplyProxy();
}

// Starts from a default ZrProxyInfo, so an unreadable file or a missing "proxy" object drops
// earlier values instead of keeping them. A key that is absent leaves its field at the default.
void ZrNetConnect::LoadProxy() {
    m_proxy = ZrProxyInfo();
    QJsonObject basic;
    if (!ZrBasicSettings(m_dataPath).Read(basic) || !basic.contains(QStringLiteral("proxy"))) return;
    const QJsonObject o = basic.value(QStringLiteral("proxy")).toObject();
    if (o.contains(QStringLiteral("proxy_enable"))) m_proxy.enable = o.value(QStringLiteral("proxy_enable")).toBool();
    if (o.contains(QStringLiteral("proxy_ip"))) m_proxy.host = o.value(QStringLiteral("proxy_ip")).toString().trimmed();
    if (o.contains(QStringLiteral("proxy_port"))) m_proxy.port = o.value(QStringLiteral("proxy_port")).toInt();
    if (o.contains(QStringLiteral("proxy_account")))
        m_proxy.account = o.value(QStringLiteral("proxy_account")).toString();
    if (o.contains(QStringLiteral("proxy_password"))) {
        // A stored value that does not decipher is never used as a password.
        std::string plain;
        const std::string stored = o.value(QStringLiteral("proxy_password")).toString().toStdString();
        const platform::ProtectedData protection(platform::ProtectedData::DefaultKeyFile());
        m_proxy.password = !stored.empty() && protection.Unprotect(stored, plain) ? QString::fromStdString(plain)
                                                                                   : QString();
    }
}

// A disabled proxy is passed on as an empty host and port 0, while m_proxy keeps the entered
// values, so GetProxyParameters still returns them.
void ZrNetConnect::ApplyProxy() {
    zrDataTransManagement* client = zrDataTransManagement::GetInstance();
    if (m_proxy.enable)
        client->setProxyParameters(m_proxy.host, m_proxy.port, m_proxy.account, m_proxy.password);
    else
        client->setProxyParameters(QString(), 0, QString(), QString());
}

void ZrNetConnect::GetProxyParameters(ZrProxyInfo& info) const {
    info = m_proxy;
}

// The new values take effect in memory and in the client even when saving fails; the result
// reports the saving alone.
bool ZrNetConnect::SetProxyParameters(const ZrProxyInfo& info) {
    m_proxy = info;
    m_proxy.host = info.host.trimmed();
    ZrProxySettings stored;
    stored.enable = m_proxy.enable;
    stored.ip = m_proxy.host;
    stored.port = m_proxy.port;
    stored.account = m_proxy.account;
    stored.password = m_proxy.password;
    const bool saved = ZrBasicSettings(m_dataPath).SetProxy(stored);
    ApplyProxy();
    return saved;
}

void ZrNetConnect::SetProgramPath(const QString& folder) {
    m_programPath = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

// A missing file, malformed JSON or a missing key all end in an empty channel, which
// IsStandardChannel counts as standard.
void ZrNetConnect::LoadSalesChannel() {
    m_salesChannel.clear();
    QFile file(m_programPath + QStringLiteral("/salesman.json"));
    if (!file.open(QIODevice::ReadOnly)) return;
    m_salesChannel = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("salesman")).toString();
}

bool ZrNetConnect::IsStandardChannel() const {
    return m_salesChannel.isEmpty() || m_salesChannel != net_facade_settings::ShopChannel();
}

QString ZrNetConnect::GetFileMd5(const QString& path) {
    QString digest;
    return FileMd5Hex(path, digest) ? digest : QString();
}

// A path that does not exist counts as removed and gives true. Failures on single entries are not
// reported one by one: what is left over makes the final rmdir fail, and that gives false.
bool ZrNetConnect::RemoveDirectory(const QString& path) {
    if (path.isEmpty()) return false;
    const EntryState self = StateOf(path);
    if (!self.exists) return true;
    if (self.link || !self.folder) return false;  // never enters a link
    // Done before the listing, since a folder its owner cannot read would list as empty.
    MakeWritable(path, true);
    for (const QString& name : EntriesOf(path)) {
        const QString entry = path + QLatin1Char('/') + name;
        RemoveEntry(entry, StateOf(entry));
    }
    return QDir().rmdir(path);
}

// Removes the entries of a folder that are at least `days` old and keeps the folder itself. A link
// in place of the folder is refused, because StateOf reports it as no folder.
void ZrNetConnect::CleanFolder(const QString& folder, int days) {
    const EntryState self = StateOf(folder);
    if (!self.folder) return;
    // Linux keeps no settable creation time: a cached file is written once,
    // so its modification time is its creation.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& name : EntriesOf(folder)) {
        const QString entry = folder + QLatin1Char('/') + name;
        const EntryState state = StateOf(entry);
        // The entry may have vanished between the listing and this look.
        if (!state.exists) continue;
        if (!state.folder && !state.link) MakeWritable(entry, false);
        // Whole days, rounded down: with days = 2, an entry 172799 seconds old counts as 1 day and
        // stays, and at 172800 seconds it goes. A subfolder is judged by its own modification time
        // and removed with its content.
        if ((now - static_cast<qint64>(state.modified)) / kSecondsPerDay >= days) RemoveEntry(entry, state);
    }
}

void ZrNetConnect::CleanUpAtExit() {
    zrDataTransManagement::GetInstance()->ClearResource();
    m_cacheDays = GetCacheTime();
    const QString cache = GetCachePath();
    // With an empty cache path the names below would become "/tmpDownDir" and "/tmpUpdateDir" at
    // the root of the file system.
    if (!cache.isEmpty()) {
        CleanFolder(cache + QStringLiteral("/tmpDownDir"), m_cacheDays);
        CleanFolder(cache + QStringLiteral("/tmpUpdateDir"), m_cacheDays);
    }
    // The downloads and package candidates are written to the data folder's
    // "service", so that is the folder cleaned.
    CleanFolder(m_dataPath + QStringLiteral("/service"), m_cacheDays);
}
