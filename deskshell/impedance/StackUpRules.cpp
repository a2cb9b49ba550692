/*
 * Turns the text fields of stack-up layers into thicknesses, names and a new layer order, and
 * builds template paths and file lists. The sums read their numbers through FieldValue, so
 * unreadable text lowers a result instead of stopping it. Names follow from list position: after
 * MoveLayer they are stale until NameLayers runs again, and CopperLayerNames reads whatever names
 * are there. The program folder override is the only state kept between calls.
 */
#include "deskshell/impedance/StackUpRules.h"

#include <charconv>
#include <vector>

#include "platform/Folders.h"

namespace stackup {

double FieldValue(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    double value = 0.0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // std::from_chars accepts no leading plus sign, so it is skipped here; "+0.035" then reads as
    // 0.035.
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    // The whole text has to be used up: "0.1mm" stops at the "m" and gives 0, not 0.1.
    if (result.ec != std::errc() || result.ptr != end) return 0.0;
    return value;
}

int TypeCode(const StackUpTemplate& layer)
{
    bool ok = false;
    const int code = layer.material_type.trimmed().toInt(&ok);
    // 0 is a valid code (kMaterialPp), so a failed conversion needs a value of its own or
    // unreadable text would pass for a prepreg.
    return ok ? code : -1;
}

double CopperThickness(const StackUpTemplate& layer)
{
    return FieldValue(layer.top_conductor_thick) + FieldValue(layer.bot_conductor_thick);
}

double LayerThickness(const StackUpTemplate& layer)
{
    return FieldValue(layer.dielectric_thick) + CopperThickness(layer);
}

double PressingContribution(const StackUpTemplate& layer, double rate)
{
    const double thickness = LayerThickness(layer);
    if (TypeCode(layer) != kMaterialCore) return thickness;
    // A core with 0.2 dielectric and 0.035 copper per side is 0.27 thick; at rate 70 it loses 0.07
    // * 30 / 100 = 0.021 and adds 0.249.
    return thickness - CopperThickness(layer) * (100.0 - rate) / 100.0;
}

double PressingThickness(const QVector<StackUpTemplate>& layers, double rate)
{
    double sum = 0.0;
    for (const StackUpTemplate& layer : layers) sum += PressingContribution(layer, rate);
    return sum;
}

void NameLayers(QVector<StackUpTemplate>& layers)
{
    // A foil uses up one number and a core two, so foil, core, foil become L1, L2/L3, L4.
    int counter = 1;
    for (StackUpTemplate& layer : layers) {
        const int code = TypeCode(layer);
        if (code == kMaterialCopper) {
            layer.layer_name = QStringLiteral("L%1").arg(counter);
            counter += 1;
        } else if (code == kMaterialCore) {
            layer.layer_name = QStringLiteral("L%1/L%2").arg(counter).arg(counter + 1);
            counter += 2;
        }
    }
}

QStringList CopperLayerNames(const QVector<StackUpTemplate>& layers)
{
    QStringList names;
    for (const StackUpTemplate& layer : layers) {
        if (TypeCode(layer) == kMaterialPp || layer.layer_name.isEmpty()) continue;
        names += layer.layer_name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }
    return names;
}

bool MoveLayer(QVector<StackUpTemplate>& layers, int from, int to)
{
    const int last = layers.size() - 1;
    if (from < 0 || to < 0 || from > last || to > last || from == to) return false;
    // Has to be a copy: the insertion may move the list's storage and leave a reference dangling.
    const StackUpTemplate moved = layers.at(from);
    if (from < to) {
        // The insertion comes first and shifts what follows it: moving 0 to 2 in A B C gives A B C
        // A, then B C A.
        layers.insert(to + 1, moved);
        layers.remove(from);
    } else {
        layers.insert(to, moved);
        layers.remove(from + 1);
    }
    return true;
}

int PictureRowHeight(int count, int height)
{
    if (count <= 0) return 1;
    // With 8 layers in a height of 600 each row gets (600 - 40 - 100) / 8 = 57.
    const int row = (height - 5 * count - 100) / count;
    return qBound(1, row, 70);
}

QString TemplateFolder(const QString& programDir, const QString& language, int layerCount,
                       const QString& boardThickness, const QString& copperThickness)
{
    return QStringLiteral("%1/impedance/%2/%3/%4/%5/")
        .arg(programDir, language, QString::number(layerCount), boardThickness, copperThickness);
}

QString TemplateFile(const QString& programDir, const QString& language, int layerCount,
                     const QString& boardThickness, const QString& copperThickness,
                     const QString& structure)
{
    return TemplateFolder(programDir, language, layerCount, boardThickness, copperThickness) + structure;
}

namespace {

// The prefix grows by one folder name per level, while a folder that cannot be listed adds nothing
// and the walk goes on.
void CollectUnder(const std::string& folder, const QString& prefix, QStringList& names)
{
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(folder, entries)) return;
    for (const platform::DirEntry& entry : entries) {
        const QString name = prefix + QString::fromStdString(entry.name);
        if (entry.isFile)
            names.append(name);
        else if (entry.isDir)
            CollectUnder(folder + "/" + entry.name, name + QLatin1Char('/'), names);
    }
}

}  // namespace

void CollectFileNames(const QString& folder, QStringList& names)
{
    if (folder.isEmpty()) return;
    QString root = folder;
    root.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
    CollectUnder(root.toStdString(), QString(), names);
}

QString FormatMillimetres(double value)
{
    // QString::number formats in the C locale whatever the desktop locale.
    return QString::number(value, 'f', 4) + QStringLiteral("mm");
}

}  // namespace stackup

namespace stackup {

namespace {
QString& ProgramFolderOverride()
{
    static QString folder;
    return folder;
}
}  // namespace

QString ProgramFolder()
{
    const QString& folder = ProgramFolderOverride();
    return folder.isEmpty() ? QString::fromStdString(platform::ProgramDir()) : folder;
}

void SetProgramFolder(const QString& folder) { ProgramFolderOverride() = folder; }

}  // namespace stackup
