// The grouped keys of basic.json: the proxy object, the impedance constants,
// the main window's geometry and the web site addresses.
#include <QFileInfo>
#include <QJsonObject>

#include <cmath>

#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrLog.h"
#include "platform/ProtectedData.h"

namespace {

// Both directions go through this one helper, so the password is unprotected with the same key
// file it was protected with. The object is built anew on each call.
platform::ProtectedData UserProtection()
{
    return platform::ProtectedData(platform::ProtectedData::DefaultKeyFile());
}

// An empty value returns at once, before the key file is looked up. Anything that does not
// unprotect comes back unchanged.
QString UnprotectOrPlain(const QString& stored)
{
    std::string plain;
    if (!stored.isEmpty() && UserProtection().Unprotect(stored.toStdString(), plain))
        return QString::fromStdString(plain);
    return stored;
}

// When protection fails the result is empty, so SetProxy still saves the other proxy fields but
// replaces the stored password with an empty text; the plain password never reaches the file.
QString Protect(const QString& plain)
{
    if (plain.isEmpty()) return QString();
    std::string blob;
    if (UserProtection().Protect(plain.toStdString(), blob)) return QString::fromStdString(blob);
    ZrLogWarn(QStringLiteral("cannot protect the proxy password; it is not stored"));
    return QString();
}

// One constant of "impedance_config": a decimal string as the writer stores
// it, or a JSON number as a hand edit may leave it; anything else keeps the
// value held, so that a damaged entry never hands 0 to the solver.
void ReadDecimal(const QJsonObject& o, const char* key, double& value)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key, a bool or an object is neither number nor string, so ok stays false and the
    // old value is kept.
    bool ok = v.isDouble();
    double d = v.toDouble();
    // The text "4.2000" gives 4.2, while "4,2" clears ok. "inf" and "nan" do parse, which is why
    // the finite check below is needed.
    if (v.isString()) d = v.toString().toDouble(&ok);
    if (ok && std::isfinite(d)) value = d;
}

// Ties a JSON key to its struct member, so that reader and writer walk the same table and a new
// constant needs one row for both.
struct ImpedanceField {
    const char* key;
    double ZrImpedanceConfig::*member;
    // Used for writing only, and it limits what survives a round trip: with 4, 0.01234 is stored
    // as "0.0123" and read back as 0.0123.
    int decimals;
};

const ImpedanceField kImpedanceFields[] = {
    {"etch_factor", &ZrImpedanceConfig::etchFactor, 4}, {"Er1", &ZrImpedanceConfig::er1, 4},
    {"Er2", &ZrImpedanceConfig::er2, 4},                {"CEr", &ZrImpedanceConfig::cer, 4},
    {"C1", &ZrImpedanceConfig::c1, 4},                  {"C2", &ZrImpedanceConfig::c2, 4},
    {"C3", &ZrImpedanceConfig::c3, 4},                  {"copper_rate", &ZrImpedanceConfig::copperRate, 2},
};

}  // namespace

ZrProxySettings ZrBasicSettings::GetProxy() const
{
    // A missing or non-object "proxy" becomes an empty object, so each field below falls to its
    // default.
    const QJsonObject o = ReadOrEmpty().value(QStringLiteral("proxy")).toObject();
    ZrProxySettings p;
    p.enable = o.value(QStringLiteral("proxy_enable")).toBool(false);
    p.ip = o.value(QStringLiteral("proxy_ip")).toString().trimmed();
    // Only a JSON number counts: a port stored as the text "8080" reads as 0.
    p.port = o.value(QStringLiteral("proxy_port")).toInt(0);
    p.account = o.value(QStringLiteral("proxy_account")).toString();
    p.password = UnprotectOrPlain(o.value(QStringLiteral("proxy_password")).toString());
    return p;
}

bool ZrBasicSettings::SetProxy(const ZrProxySettings& proxy) const
{
    QJsonObject o;
    o.insert(QStringLiteral("proxy_enable"), proxy.enable);
    o.insert(QStringLiteral("proxy_ip"), proxy.ip.trimmed());
    o.insert(QStringLiteral("proxy_port"), proxy.port);
    o.insert(QStringLiteral("proxy_account"), proxy.account);
    o.insert(QStringLiteral("proxy_password"), Protect(proxy.password));
    QJsonObject keys;
    keys.insert(QStringLiteral("proxy"), o);
    return Write(keys);
}

ZrImpedanceConfig ZrBasicSettings::GetImpedanceConfig() const
{
    ZrImpedanceConfig c;
    ReadImpedanceConfig(ReadOrEmpty(), c);
    return c;
}

// Takes the whole settings object, not the inner one. The values already in `config` act as the
// defaults, so the caller must fill it first, as GetImpedanceConfig does with a fresh struct.
void ZrBasicSettings::ReadImpedanceConfig(const QJsonObject& basic, ZrImpedanceConfig& config)
{
    const QJsonObject o = basic.value(QStringLiteral("impedance_config")).toObject();
    for (const ImpedanceField& f : kImpedanceFields) ReadDecimal(o, f.key, config.*f.member);
}

bool ZrBasicSettings::SetImpedanceConfig(const ZrImpedanceConfig& config) const
{
    QJsonObject o;
    for (const ImpedanceField& f : kImpedanceFields)
        o.insert(QLatin1String(f.key), QString::number(config.*f.member, 'f', f.decimals));
    QJsonObject keys;
    keys.insert(QStringLiteral("impedance_config"), o);
    // Write reads the file first and writes nothing when that fails, so a file that does not exist
    // yet has to be created directly.
    if (!QFileInfo::exists(m_file)) return WriteObject(keys);
    return Write(keys);
}

// These five keys lie at the top level of the file, not in an object of their own. With none
// stored the result has width 0 and isMax true.
ZrWindowGeometry ZrBasicSettings::GetGeometry() const
{
    const QJsonObject o = ReadOrEmpty();
    ZrWindowGeometry g;
    g.x = o.value(QStringLiteral("x")).toInt(0);
    g.y = o.value(QStringLiteral("y")).toInt(0);
    g.width = o.value(QStringLiteral("width")).toInt(0);
    g.height = o.value(QStringLiteral("height")).toInt(0);
    g.isMax = o.value(QStringLiteral("isMax")).toBool(true);
    return g;
}

bool ZrBasicSettings::SetGeometry(const ZrWindowGeometry& geometry) const
{
    QJsonObject keys;
    keys.insert(QStringLiteral("x"), geometry.x);
    keys.insert(QStringLiteral("y"), geometry.y);
    keys.insert(QStringLiteral("width"), geometry.width);
    keys.insert(QStringLiteral("height"), geometry.height);
    keys.insert(QStringLiteral("isMax"), geometry.isMax);
    // One Write merges all five keys, so position, size and state are saved together.
    return Write(keys);
}

ZrWebSites ZrBasicSettings::GetWebSites() const
{
    // A value that is not a string also reads as empty, as toString does not convert numbers.
    const QJsonObject o = ReadOrEmpty().value(QStringLiteral("web_sites")).toObject();
    ZrWebSites w;
    w.pcbOrder = o.value(QStringLiteral("pcb_order")).toString();
    w.product = o.value(QStringLiteral("product")).toString();
    w.tutorial = o.value(QStringLiteral("tutorial")).toString();
    w.forum = o.value(QStringLiteral("forum")).toString();
    w.portal = o.value(QStringLiteral("portal")).toString();
    w.shop = o.value(QStringLiteral("shop")).toString();
    w.assembly = o.value(QStringLiteral("assembly")).toString();
    return w;
}

// Falls back like GetWebSites: a "contacts" that is not an object leaves all entries empty.
ZrContacts ZrBasicSettings::GetContacts() const
{
    const QJsonObject o = ReadOrEmpty().value(QStringLiteral("contacts")).toObject();
    ZrContacts c;
    c.email = o.value(QStringLiteral("email")).toString();
    c.second = o.value(QStringLiteral("second")).toString();
    c.messaging = o.value(QStringLiteral("messaging")).toString();
    return c;
}
