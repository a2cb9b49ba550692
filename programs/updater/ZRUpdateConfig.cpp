/*
 * Fills the one shared settings object from an ini file in the program folder. Init sets
 * programDir first, because the settings file and a relative key path are looked up under it.
 * Addresses and folders are later joined by plain concatenation, so baseUrl and tempDir must keep
 * their closing slash.
 */
#include "programs/updater/ZRUpdateConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/IniFile.h"

namespace {

constexpr const char* kSettingsFile = "Update.ini";
constexpr const char* kGroup = "Update";
constexpr std::size_t kMaxSetting = 2048;

}  // namespace

ZRUpdateConfig& ZRUpdateConfig::GetInstance() {
    static ZRUpdateConfig instance;
    return instance;
}

void ZRUpdateConfig::Init() {
    Init(QCoreApplication::applicationDirPath());
}

void ZRUpdateConfig::Init(const QString& programFolder) {
    programDir = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    const std::string settings = QFile::encodeName(programDir + "/" + kSettingsFile).toStdString();
    QString server = QString::fromStdString(platform::GetProfileString(settings, kGroup, "server", "", kMaxSetting));
    if (!server.isEmpty() && !server.endsWith('/')) server += '/';
    // Without a server baseUrl stays empty, which makes run skip the download and just start the
    // main program.
    baseUrl = server.isEmpty() ? QString() : server + channelFolder;

    const QString key =
        QString::fromStdString(platform::GetProfileString(settings, kGroup, "publicKey", "update_key.der", kMaxSetting));
    // An absolute key path is used as it is.
    publicKeyPath = key.isEmpty() ? QString() : (QDir::isAbsolutePath(key) ? key : programDir + "/" + key);

    // The user's own cache folder: in the shared temporary folder another
    // local user could take the name first and block every update.
    tempRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Pellora/tmpUpdata";
    tempDir = tempRoot + "/" + channelFolder;
}
