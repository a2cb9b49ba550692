#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The proxy settings of the service client ("proxy" in basic.json).
struct ZrProxySettings {
    bool enable = false;
    QString ip;  // blanks at both ends removed
    int port = 0;
    QString account;
    QString password;  // plain here; stored only in protected form
};

// The impedance solver's constants ("impedance_config"); lengths in mm.
struct ZrImpedanceConfig {
    double etchFactor = 0.0127;
    double er1 = 4.2;
    double er2 = 4.2;
    double cer = 3.5;
    double c1 = 0.0203;
    double c2 = 0.0152;
    double c3 = 0.0203;
    double copperRate = 70.0;  // percent
};

// The base addresses (scheme and host, such as "https://pcb.example.com")
// of the web sites the link table points at ("web_sites"); empty when the
// deployment sets none.
struct ZrWebSites {
    QString pcbOrder;  // "pcb_order": the online PCB ordering service
    QString product;   // "product": the product's support and activity pages
    QString tutorial;  // "tutorial": the video-tutorial page of the help menu
    QString forum;     // "forum": the community forum
    QString portal;    // "portal": the community portal
    QString shop;      // "shop": the electronic-component shop
    QString assembly;  // "assembly": the SMT assembly quotation
};

// The three contact entries of the document window's "Advisory" menu
// ("contacts": "email", "second", "messaging"); empty when the deployment
// sets none.
struct ZrContacts {
    QString email;
    QString second;
    QString messaging;
};

// The main window's normal geometry ("x", "y", "width", "height", "isMax").
struct ZrWindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;   // 0: no stored geometry
    int height = 0;
    bool isMax = true;
};

// The one reader and writer of the user settings file "basic.json".
//
// Reading: the whole file is parsed; a file that cannot be read gives every
// key its default, a damaged one (cut short, broken) the settings before the
// damage and the defaults for the rest, the damage logged once. Writing: the
// file is read the same way, the keys are set and the whole object is written
// back as indented JSON, every other key kept. A file that cannot be read is
// left alone (nothing is written); a damaged file is kept as
// "basic.json.bad" before it is replaced whole. Writes go through a save
// file, so a failure leaves the old content; they return whether they
// succeeded and log a warning when they did not.
class ZrBasicSettings {
public:
    // The file "basic.json" of the application's data folder.
    ZrBasicSettings();
    // The file "basic.json" of `dataFolder`; folder defaults are made there.
    explicit ZrBasicSettings(const QString& dataFolder);
    // The settings file `file` itself, whatever its name; its folder stands
    // for the data folder.
    static ZrBasicSettings ForFile(const QString& file);

    const QString& FilePath() const { return m_file; }

    // Takes the constants present in the "impedance_config" object of the
    // settings object `basic` into `config`: a decimal string or a JSON
    // number; any other value (and a value that is not finite) leaves that
    // constant as it was.
    static void ReadImpedanceConfig(const QJsonObject& basic, ZrImpedanceConfig& config);

    // The file's object; false (and `object` empty) when it cannot be read.
    // A file that does not parse reads as far as it is sound: the members
    // before the damage (see soundObjectMembers).
    bool Read(QJsonObject& object) const;
    // Sets the given keys as described above.
    bool Write(const QJsonObject& keys) const;

    // "Cache_path": an empty text or a folder that does not exist means the
    // data folder.
    QString GetCachePath() const;
    bool SetCachePath(const QString& path) const;
    // "Cache_time" in days: below 2, missing or unreadable reads 2.
    int GetCacheTime() const;
    bool SetCacheTime(int days) const;
    // "Stack_cache_path": empty, missing or not a folder gives "<data>/stack",
    // which is created.
    QString GetStackCachePath() const;
    bool SetStackCachePath(const QString& path) const;
    // "Language" (empty when missing) and "Language_sys" (0 when missing);
    // SetLanguage writes both, "Language_sys" as 1.
    QString GetLanguage() const;
    int GetLanguageSys() const;
    bool SetLanguage(const QString& code) const;
    int GetShowDemo() const;
    // "SnapType": the board view's snap type, 0 (off) when unset.
    int GetSnapType() const;
    bool SetSnapType(int type) const;
    bool SetShowDemo(int value) const;
    int GetUpdateState() const;
    bool SetUpdateState(int value) const;
    bool GetFreeRegister() const;
    bool SetFreeRegister(bool on) const;
    QString GetHistoryPath() const;
    bool SetHistoryPath(const QString& path) const;
    ZrWindowGeometry GetGeometry() const;
    bool SetGeometry(const ZrWindowGeometry& geometry) const;
    int GetTabCurrentIndex() const;
    bool SetTabCurrentIndex(int index) const;
    bool GetCloseState() const;
    bool SetCloseState(bool hideOnly) const;
    // "proxy": the whole object is replaced on writing; the password is
    // stored protected, and a stored value that does not unprotect (written
    // before protection was used) reads as the plain password.
    ZrProxySettings GetProxy() const;
    bool SetProxy(const ZrProxySettings& proxy) const;
    // "impedance_config": strings with four decimals ("copper_rate" two); a
    // missing or unreadable field keeps its default. The writer creates the
    // file, holding only this object, when it does not exist.
    ZrImpedanceConfig GetImpedanceConfig() const;
    bool SetImpedanceConfig(const ZrImpedanceConfig& config) const;
    // "web_sites": a missing object or key reads as "".
    ZrWebSites GetWebSites() const;
    // "contacts": a missing object or key reads as "".
    ZrContacts GetContacts() const;
    // "tgz_work_dir": where the headless run unpacks archives; default
    // "<cache folder>/tgzWorkDir".
    QString GetTgzWorkDir() const;
    bool SetTgzWorkDir(const QString& path) const;

private:
    ZrBasicSettings(const QString& dataFolder, const QString& file);
    QJsonObject ReadOrEmpty() const;
    bool WriteObject(const QJsonObject& object) const;
    // The file's object; for a file that does not parse, the members before
    // the damage (the damage logged once per file), with `damaged` set.
    QJsonObject ParseOrSalvage(const QByteArray& bytes, bool* damaged) const;

    QString m_dataFolder;
    QString m_file;
};
