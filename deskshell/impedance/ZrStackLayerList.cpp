/*
 * Fills a list of stack-up records from a file and turns it back into JSON text. loadFile empties
 * the list, then reads either a GB18030 comma-separated material library, whose records all get
 * the caller's material type, or a UTF-8 JSON array. One key table drives both directions of the
 * JSON conversion, so fromJson can read what toJson writes. fromJson itself appends to whatever
 * the list holds.
 */
#include "deskshell/impedance/ZrStackLayerList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <QTextCodec>

#include "deskshell/impedance/Utf8TextFile.h"
#include "deskshell/shell/ZrLog.h"

namespace {

// The nine keys of a stack-up record and the field each fills.
struct StackKey {
    // Used for reading and writing alike; after a renaming, files saved with the old key would
    // load with this field empty.
    const char* key;
    QString StackUpTemplate::*field;
};

const StackKey kStackKeys[] = {
    {"layer_name", &StackUpTemplate::layer_name},
    {"material", &StackUpTemplate::material},
    {"material_name", &StackUpTemplate::material_name},
    {"material_type", &StackUpTemplate::material_type},
    {"top_conductor_thick", &StackUpTemplate::top_conductor_thick},
    {"bot_conductor_thick", &StackUpTemplate::bot_conductor_thick},
    {"dielectric_thick", &StackUpTemplate::dielectric_thick},
    {"dielectric_constant", &StackUpTemplate::dielectric_constant},
    {"material_properties", &StackUpTemplate::material_properties},
};

// A library line's six fields in file order.
QString StackUpTemplate::*const kCsvFields[] = {
    &StackUpTemplate::material_name,       &StackUpTemplate::dielectric_thick,
    &StackUpTemplate::top_conductor_thick, &StackUpTemplate::bot_conductor_thick,
    &StackUpTemplate::dielectric_constant, &StackUpTemplate::material_properties,
};
constexpr int kCsvFieldCount = int(sizeof(kCsvFields) / sizeof(kCsvFields[0]));

StackUpTemplate RecordFromObject(const QJsonObject& object)
{
    StackUpTemplate record;
    // A missing key or a value that is not a string gives an empty field.
    for (const StackKey& k : kStackKeys) record.*k.field = object.value(QLatin1String(k.key)).toString();
    return record;
}

QJsonObject ObjectFromRecord(const StackUpTemplate& record)
{
    QJsonObject object;
    for (const StackKey& k : kStackKeys) object.insert(QLatin1String(k.key), record.*k.field);
    return object;
}

}  // namespace

bool ZrStackLayerList::loadFile(const QString& path, bool csv, int type)
{
    // Cleared before the file is opened, so a failed load leaves an empty list, not the previous
    // records.
    m_layers.clear();
    return csv ? loadCsv(path, type) : loadStackUp(path);
}

bool ZrStackLayerList::loadCsv(const QString& path, int type)
{
    QTextCodec* codec = QTextCodec::codecForName("GB18030");
    if (!codec) {
        ZrLogWarn(QStringLiteral("no GB18030 text codec: the material file %1 cannot be read").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Decoded as a whole before splitting, so line ends and commas are looked for among
    // characters, not bytes.
    const QString text = codec->toUnicode(file.readAll());
    const QString name = materialTypeName(type);
    const QString code = QString::number(type);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i) {  // line 1 is the header
        QString line = lines.at(i);
        // The file is opened without text mode, so CR LF line ends keep their CR, which would
        // otherwise end up in material_properties.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList fields = line.split(QLatin1Char(','));
        // Skips blank and short lines. Of a line with eight fields the first six are used.
        if (fields.size() < kCsvFieldCount) continue;
        StackUpTemplate record;
        record.material = name;
        record.material_type = code;
        for (int f = 0; f < kCsvFieldCount; ++f) record.*kCsvFields[f] = fields.at(f);
        m_layers.append(record);
    }
    // A file with only a header counts as a failure, whereas an empty JSON array loads
    // successfully.
    return !m_layers.isEmpty();
}

bool ZrStackLayerList::loadStackUp(const QString& path)
{
    QString text;
    if (!ReadUtf8TextFile(path, text) || text.isEmpty()) return false;
    return fromJson(text) || !m_layers.isEmpty();
}

bool ZrStackLayerList::fromJson(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Returns before anything is appended, so a parse error leaves the list unchanged.
    if (error.error != QJsonParseError::NoError) return false;
    // An object at the top level holds no record; array() is empty for it.
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array)
        if (element.isObject()) m_layers.append(RecordFromObject(element.toObject()));
    return true;
}

QString ZrStackLayerList::toJson() const
{
    QJsonArray array;
    for (const StackUpTemplate& record : m_layers) array.append(ObjectFromRecord(record));
    // QJsonObject keeps its keys sorted, so they come out alphabetical.
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

bool ZrStackLayerList::writeTextFile(const QString& path, const QString& content)
{
    const QString folder = QFileInfo(path).absolutePath();
    // QSaveFile does not create missing folders; mkpath also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(folder)) return false;
    const QByteArray bytes = content.toUtf8();
    QSaveFile out(path);
    // QSaveFile writes to a temporary file that replaces the target only on commit, so a failed or
    // short write leaves an existing file as it was.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit()) return true;
    ZrLogWarn(QStringLiteral("cannot write the stack-up file %1").arg(path));
    return false;
}

// Except for pp the name depends on the language in use when it is called, so loaded records keep
// the name of that moment; material_type holds the number, which does not vary.
QString ZrStackLayerList::materialTypeName(int code)
{
    switch (code) {
    case kMaterialPp:
        return QStringLiteral("pp");
    case kMaterialCopper:
        return QCoreApplication::translate("QObject", "copper");
    case kMaterialCore:
        return QCoreApplication::translate("QObject", "core");
    case kMaterialNoCore:
        return QCoreApplication::translate("QObject", "nocore");
    default:
        return QString();
    }
}
