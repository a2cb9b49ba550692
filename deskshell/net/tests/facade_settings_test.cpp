// The facade's per-user settings in basic.json, the proxy, the file
// utilities with the clean-up of the working folders, and the service
// addresses of a local service that picked its ports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/tests/facade_test_support.h"
#include "fetchagent/ClientLoadFile.h"
#include "fetchagent/FetchCommon.h"

namespace {

// A missing or malformed file gives an empty object, so the expectations on its keys fail with a
// message and nothing crashes.
QJsonObject ReadJsonFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Sets both times of the entry itself (a link is not followed).
void SetAgeDays(const QString& path, double days) {
    // Days may be fractions: 2.5 days is 216000 seconds before now.
    const struct timespec now = {static_cast<time_t>(QDateTime::currentSecsSinceEpoch() - days * 86400), 0};
    const struct timespec times[2] = {now, now};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Leaves the owner read permission only. The tests later look at the missing write bit to see
// whether someone changed the file.
void MakeReadOnly(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner);
}

using FacadeSettingsTest = FacadeFixture;

}  // namespace

// Values below two, a missing key and a missing file all give 2, while 7 passes through unchanged.
TEST_F(FacadeSettingsTest, CacheTimeIsAtLeastTwoDays) {
    const struct {
        const char* json;
        int days;
    } cases[] = {{R"({"Cache_time":0})", 2}, {R"({"Cache_time":1})", 2}, {"{}", 2}, {R"({"Cache_time":7})", 7}};
    for (const auto& c : cases) {
        WriteBasic(c.json);
        EXPECT_EQ(Net()->GetCacheTime(), c.days) << c.json;
    }
    QFile::remove(Basic());
    EXPECT_EQ(Net()->GetCacheTime(), 2);
}

TEST_F(FacadeSettingsTest, FoldersFallBackToTheDataFolder) {
    const QString gone = Path("gone");
    QDir().mkpath(gone);
    WriteBasic(QString(R"({"Cache_path":"%1"})").arg(gone).toUtf8());
    EXPECT_EQ(Net()->GetCachePath(), gone);
    // The setting still names the folder, but once the folder is gone the data folder is used
    // instead.
    QDir(gone).removeRecursively();
    EXPECT_EQ(Net()->GetCachePath(), Net()->GetAppDataPath());

    // Removing the folder first shows that asking for the stack path also creates it.
    QDir(Net()->GetAppDataPath() + "/stack").removeRecursively();
    EXPECT_EQ(Net()->GetStackCachePath(), Net()->GetAppDataPath() + "/stack");
    EXPECT_TRUE(QFileInfo(Net()->GetAppDataPath() + "/stack").isDir());
    Net()->SetStackCachePath(Path(""));
    // Comparing as QDir ignores a trailing slash, which a comparison of the plain strings would
    // not.
    EXPECT_EQ(QDir(Net()->GetStackCachePath()), QDir(Path("")));
}

TEST_F(FacadeSettingsTest, WritingOneKeyKeepsTheOthers) {
    WriteBasic(R"({"Language":"en","Cache_time":3,"proxy":{"proxy_enable":false}})");
    Net()->SetCacheTime(9);
    Net()->SetCachePath(Path("cache"));
    const QJsonObject o = ReadJsonFile(Basic());
    EXPECT_EQ(o.value("Language").toString(), "en");
    EXPECT_TRUE(o.value("proxy").isObject());
    // The value must stay a JSON number; a "9" written as a string would fail here.
    EXPECT_TRUE(o.value("Cache_time").isDouble());
    EXPECT_EQ(o.value("Cache_time").toInt(), 9);
    EXPECT_EQ(o.value("Cache_path").toString(), Path("cache"));
    EXPECT_EQ(Net()->GetCacheTime(), 9);
}

TEST_F(FacadeSettingsTest, TheProxyIsStoredProtectedAndAppliedToTheClient) {
    WriteBasic("{}");
    // The blanks around the host are deliberate: both the file and the client must get the trimmed
    // address.
    ZrProxyInfo info{true, "  10.0.0.9 ", 1080, "bob", "s3cret-proxy"};
    Net()->SetProxyParameters(info);
    QJsonObject proxy = ReadJsonFile(Basic()).value("proxy").toObject();
    EXPECT_EQ(proxy.value("proxy_ip").toString(), "10.0.0.9");
    EXPECT_EQ(proxy.value("proxy_port").toInt(), 1080);
    // Checked for being non-empty as well, since an empty entry would also pass the test that the
    // clear password is absent.
    EXPECT_FALSE(proxy.value("proxy_password").toString().isEmpty());
    EXPECT_FALSE(proxy.value("proxy_password").toString().contains("s3cret"));
    EXPECT_EQ(ServiceClientSettings::Instance().Dispatch().proxyHost, "10.0.0.9");
    // Loading again from the file shows that the stored form can be turned back into the password,
    // not merely that the facade remembered it.
    Net()->LoadSettings();
    ZrProxyInfo back;
    Net()->GetProxyParameters(back);
    EXPECT_EQ(back.password, "s3cret-proxy");
    EXPECT_EQ(back.host, "10.0.0.9");

    // Switching the proxy off keeps all five keys in the file, so the user's entries survive, but
    // the client's dispatch settings are emptied so that no call uses the proxy.
    info.enable = false;
    Net()->SetProxyParameters(info);
    proxy = ReadJsonFile(Basic()).value("proxy").toObject();
    EXPECT_EQ(proxy.keys(),
              (QStringList{"proxy_account", "proxy_enable", "proxy_ip", "proxy_password", "proxy_port"}));
    EXPECT_FALSE(proxy.value("proxy_enable").toBool());
    const DispatchSettings applied = ServiceClientSettings::Instance().Dispatch();
    EXPECT_EQ(applied.proxyHost, "");
    EXPECT_EQ(applied.proxyPort, 0);
    EXPECT_EQ(applied.proxyUser, "");
    EXPECT_EQ(applied.proxyPassword, "");
}

// Only the password is dropped when its stored text cannot be deciphered; host, port and account
// are still used. The host is trimmed on reading too, which covers a file edited by hand.
TEST_F(FacadeSettingsTest, AStoredPasswordThatDoesNotDecipherIsEmpty) {
    WriteBasic(R"({"proxy":{"proxy_enable":true,"proxy_ip":" 10.1.1.1 ","proxy_port":8080,)"
               R"("proxy_account":"eve","proxy_password":"plain-text"}})");
    Net()->LoadSettings();
    ZrProxyInfo info;
    Net()->GetProxyParameters(info);
    EXPECT_TRUE(info.enable);
    EXPECT_EQ(info.host, "10.1.1.1");
    EXPECT_EQ(info.port, 8080);
    EXPECT_EQ(info.account, "eve");
    EXPECT_EQ(info.password, "");
    // With the file gone, loading must also take the earlier proxy away from the client, not just
    // leave it as it was.
    QFile::remove(Basic());
    Net()->LoadSettings();
    EXPECT_EQ(ServiceClientSettings::Instance().Dispatch().proxyHost, "");
}

TEST(FacadeFiles, Md5OfAFile) {
    QTemporaryDir dir;
    WriteFileBytes(dir.path() + "/empty", "");
    WriteFileBytes(dir.path() + "/abc", "abc");
    // An empty file has a real MD5, so an empty result means that the file could not be read.
    EXPECT_EQ(ZrNetConnect::GetFileMd5(dir.path() + "/empty"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ZrNetConnect::GetFileMd5(dir.path() + "/abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ZrNetConnect::GetFileMd5(dir.path() + "/missing"), "");
}

TEST(FacadeFiles, RemoveDirectoryRemovesLinksButNeverWhatTheyPointAt) {
    QTemporaryDir dir;
    const QString outside = dir.path() + "/outside";
    WriteFileBytes(outside + "/keep.txt", "keep");
    // The link target is read-only so that a removal which followed the link to lift the
    // protection would show up as a changed write bit.
    MakeReadOnly(outside + "/keep.txt");
    const QString tree = dir.path() + "/tree";
    WriteFileBytes(tree + "/ro.txt", "x");
    MakeReadOnly(tree + "/ro.txt");
    WriteFileBytes(tree + "/sub/.hidden", "x");
    QFile::link(outside, tree + "/folder-link");
    QFile::link(outside + "/keep.txt", tree + "/sub/file-link");
    // Removing an entry needs write permission on its folder, so this one must be made writable
    // before it can be emptied. The permission is taken away last because the files and links
    // inside had to be created first.
    QFile::setPermissions(tree + "/sub", QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(ZrNetConnect::RemoveDirectory(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_EQ(QFile::permissions(outside + "/keep.txt") & QFileDevice::WriteOwner, 0);

    // An empty path is refused, while a folder that does not exist counts as removed because
    // nothing is left to do.
    EXPECT_FALSE(ZrNetConnect::RemoveDirectory(""));
    EXPECT_TRUE(ZrNetConnect::RemoveDirectory(dir.path() + "/never-made"));
}

TEST(FacadeFiles, CleaningAFolderRemovesWhatIsOldEnough) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/tmpDownDir";
    const QString outside = dir.path() + "/target.txt";
    WriteFileBytes(outside, "target");
    MakeReadOnly(outside);
    WriteFileBytes(folder + "/two-days", "2");
    WriteFileBytes(folder + "/three-days", "3");
    WriteFileBytes(folder + "/old-folder/inner", "i");
    QFile::link(outside, folder + "/young-link");
    QFile::link(outside, folder + "/old-link");
    // With a limit of 3 days, 2.5 stays and 3.01 goes. The extra 0.01 day, 864 seconds, keeps the
    // case clear of the limit itself.
    SetAgeDays(folder + "/two-days", 2.5);
    SetAgeDays(folder + "/three-days", 3.01);
    // Set after the inner file was written, because adding an entry renews the folder's own time.
    // The folder goes as a whole by that time, although the file inside is new.
    SetAgeDays(folder + "/old-folder", 4);
    SetAgeDays(folder + "/old-link", 5);

    ZrNetConnect::CleanFolder(folder, 3);
    EXPECT_TRUE(QFileInfo::exists(folder + "/two-days"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/three-days"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/old-folder"));
    // isSymLink looks at the link itself, where exists would answer for the target. Both links
    // point at the same file, so only their own ages can tell them apart.
    EXPECT_TRUE(QFileInfo(folder + "/young-link").isSymLink());
    EXPECT_FALSE(QFileInfo(folder + "/old-link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(QFile::permissions(outside) & QFileDevice::WriteOwner, 0);
    ZrNetConnect::CleanFolder(dir.path() + "/absent", 3);  // nothing to do
}

// Port 0 of this machine in the settings stands for the port the local
// service picked, once it has said which: in the addresses read from the
// settings file, the client's own dispatch port and upload address and the
// job loader's job server. The files keep port 0; other addresses stay.
TEST_F(FacadeSettingsTest, PortZeroOfThisMachineStandsForThePortTheLocalServicePicked) {
    // The client settings are shared by the whole process, so the current values are kept here and
    // put back at the end.
    ServiceClientSettings& client = ServiceClientSettings::Instance();
    const DispatchSettings dispatch = client.Dispatch();
    const std::string upload = client.UploadUrl();
    QDir().mkpath(Path("program"));
    fetchagent::SetProgramFolderForTests(Path("program").toStdString());
    const struct {
        const char* api;
        const char* shop;
        const char* apiUsed;
        const char* shopUsed;
    } cases[] = {
        {"http://127.0.0.1:0", "https://localhost:0", "http://127.0.0.1:4101", "https://localhost:4103"},
        {"http://127.0.0.1:8080", "https://[::1]:0", "http://127.0.0.1:8080", "https://[::1]:4103"},
        {"http://service.example.com:0", "https://shop.example.com:0", "http://service.example.com:0",
         "https://shop.example.com:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        const QString api = QString::fromLatin1(c.api);
        WriteIni(api, QStringLiteral("upload_url=%1/upload\nshop_api_host=%2\n").arg(api, QLatin1String(c.shop)));
        WriteFileBytes(Path("program/clientConfig.ini"), "[Client]\ndomainUrl=" + api.toUtf8() + "\n");
        client.SetService("127.0.0.1", 0, 1500, 2500);
        client.SetUploadUrl(api.toStdString() + "/upload");
        // Zeros mean that no port has been picked yet, so the addresses come back exactly as the
        // files give them.
        net_facade_settings::UseLocalServicePorts(0, 0, 0);
        EXPECT_EQ(net_facade_settings::ApiHost(), api);
        EXPECT_EQ(ClientLoadFile::ServiceAddress(), api.toStdString());

        net_facade_settings::UseLocalServicePorts(4102, 4101, 4103);
        const QString used = QString::fromLatin1(c.apiUsed);
        EXPECT_EQ(net_facade_settings::ApiHost(), used);
        EXPECT_EQ(net_facade_settings::ImpedanceUrl(), used + "/impedance");
        EXPECT_EQ(net_facade_settings::UploadUrl(), used + "/upload");
        EXPECT_EQ(net_facade_settings::ShopApiHost(), QString::fromLatin1(c.shopUsed));
        EXPECT_EQ(client.UploadUrl(), used.toStdString() + "/upload");
        EXPECT_EQ(ClientLoadFile::ServiceAddress(), used.toStdString());
        // Only the port of the dispatch settings is replaced; the time-outs set before must
        // survive.
        const DispatchSettings now = client.Dispatch();
        EXPECT_EQ(now.port, 4102);
        EXPECT_EQ(now.connectTimeoutMs, 1500);
        EXPECT_EQ(now.receiveTimeoutMs, 2500);
        EXPECT_TRUE(ReadFileBytes(AppDir() + "/DataTransManagement.ini").contains(c.api));
        EXPECT_TRUE(ReadFileBytes(Path("program/clientConfig.ini")).contains(c.api));
    }
    // A dispatch host of another machine keeps its port.
    client.SetService("192.0.2.10", 0, 1500, 2500);
    net_facade_settings::UseLocalServicePorts(4102, 4101, 4103);
    EXPECT_EQ(client.Dispatch().port, 0);

    // The picked ports and the program folder are process-wide as well, so later tests would
    // otherwise still see them. The checks above use EXPECT, not ASSERT, so a failed one does not
    // skip this clean-up.
    net_facade_settings::UseLocalServicePorts(0, 0, 0);
    fetchagent::SetProgramFolderForTests(std::string());
    client.SetService(dispatch.host, dispatch.port, dispatch.connectTimeoutMs, dispatch.receiveTimeoutMs);
    client.SetUploadUrl(upload);
}
