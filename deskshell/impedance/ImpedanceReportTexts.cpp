/*
 * Builds the strings of the calculator's two reports and scales the columns of the printed tables.
 * For the bar file, BarFileLine joins the fields of one row and WriteLocalTextFile stores a text
 * through LocalTextBytes. For the diagrams, BuildDiagramTexts looks up one row of kDiagrams and
 * fills a DiagramTexts from it. The two paths identify a structure differently: the bar file reads
 * the record's code, counted from 1, while the diagrams take an index counted from 0.
 */
#include "deskshell/impedance/ImpedanceReportTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <initializer_list>

#include "deskshell/impedance/ImpedanceStructures.h"
#include "platform/CodePage936.h"

namespace impedance {

namespace {

// The context string is the key the translations are looked up under; a text without a translation
// comes back as it is.
QString Tr(const char* text) { return QCoreApplication::translate("zrImpedanceCalcu", text); }

// The fields a diagram lists, with their labels.
enum class Field { W1, W2, S1, D1, H1, H2, Er1, Er2, T1, C1, C2, C3, CEr };

const char* FieldLabel(Field f)
{
    switch (f) {
    case Field::W1: return "W1 : ";
    case Field::W2: return "W2 : ";
    case Field::S1: return "S1 : ";
    case Field::D1: return "D1 : ";
    case Field::H1: return "H1 : ";
    case Field::H2: return "H2 : ";
    case Field::Er1: return "Er1 : ";
    case Field::Er2: return "Er2 : ";
    case Field::T1: return "T1 : ";
    case Field::C1: return "C1 : ";
    case Field::C2: return "C2 : ";
    case Field::C3: return "C3 : ";
    case Field::CEr: return "CEr : ";
    }
    return "";
}

QString FieldText(const ImpedanceParameters& r, Field f, int unit)
{
    switch (f) {
    case Field::W1: return r.textW1(unit);
    case Field::W2: return r.textW2(unit);
    case Field::S1: return r.textS1(unit);
    case Field::D1: return r.textD1(unit);
    case Field::H1: return r.textH1(unit);
    case Field::H2: return r.textH2(unit);
    case Field::Er1: return r.textEr1();
    case Field::Er2: return r.textEr2();
    case Field::T1: return r.textT1(unit);
    case Field::C1: return r.textC1(unit);
    case Field::C2: return r.textC2(unit);
    case Field::C3: return r.textC3(unit);
    case Field::CEr: return r.textCEr();
    }
    return QString();
}

// The diagram of one structure: its cross-section and the fields it lists.
struct Diagram {
    const char* picture;
    std::initializer_list<Field> fields;
};

using F = Field;
// Indexed by structure index, so the rows must keep the order of kStructures: index 2 is "Outer
// Diff" there and "outdiff" here.
const Diagram kDiagrams[kStructureCount] = {
    {"outsingle", {F::W1, F::W2, F::H1, F::Er1, F::T1, F::C1, F::C2, F::CEr}},
    {"insingle", {F::W1, F::W2, F::H1, F::H2, F::Er1, F::Er2, F::T1}},
    {"outdiff", {F::W1, F::W2, F::S1, F::H1, F::Er1, F::T1, F::C1, F::C2, F::C3, F::CEr}},
    {"indiff", {F::W1, F::W2, F::S1, F::H1, F::H2, F::Er1, F::Er2, F::T1}},
    {"outcoplanarsingle", {F::W1, F::W2, F::D1, F::H1, F::Er1, F::T1, F::C1, F::C2, F::CEr}},
    {"outcoplanardiff", {F::W1, F::W2, F::S1, F::D1, F::H1, F::Er1, F::T1, F::C1, F::C2, F::C3, F::CEr}},
    {"incoplanarsingle", {F::W1, F::W2, F::D1, F::H1, F::H2, F::Er1, F::Er2, F::T1}},
    {"incoplanardiff", {F::W1, F::W2, F::S1, F::D1, F::H1, F::H2, F::Er1, F::Er2, F::T1}},
};

QString ParameterText(const Diagram& diagram, const ImpedanceParameters& record, int unit)
{
    QString text = QStringLiteral("\n");
    for (Field f : diagram.fields)
        text += QLatin1String(FieldLabel(f)) + FieldText(record, f, unit) + QLatin1Char('\n');
    return text;
}

// The structure must be 0 to 7, since StructureName gives null for others; BuildDiagramTexts
// checks this first. A plain single structure yields five lines, a coplanar differential one
// seven.
QString InformationText(int structure, const ImpedanceParameters& record, const ReportLayers& layers, int unit)
{
    const QString unitName = UnitName(unit);
    QString text = Tr(StructureName(structure)) + QLatin1Char('\n');
    text += Tr("Control Layer:") + QLatin1Char(' ') + layers.test + QLatin1Char(' ') + Tr("Reference:") +
            QLatin1Char(' ') + layers.upper + QLatin1Char('&') + layers.lower + QLatin1Char('\n');
    text += Tr("Lower Trace Width") + QLatin1Char(':') + record.textW1(unit) + unitName + QLatin1Char('\n');
    if (HasSpacing(structure))
        text += Tr("Trace Separation") + QLatin1Char(':') + record.textS1(unit) + unitName + QLatin1Char('\n');
    if (HasGroundCopper(structure))
        text += Tr("Ground Strip Separation") + QLatin1Char(':') + record.textD1(unit) + unitName + QLatin1Char('\n');
    text += Tr("Demand Impedance:") + QLatin1Char(' ') + record.textDemand() + QStringLiteral(" (+/-10%) ohm\n");
    text += Tr("Actual Impedance:") + QLatin1Char(' ') + record.textImpedance() + QStringLiteral(" ohm\n");
    return text;
}

// An empty field would leave two adjacent spaces in the joined bar line and blur which column
// follows, so the fields passed through here get a word or "0" instead.
QString OrText(const QString& text, const char* empty) { return text.isEmpty() ? QLatin1String(empty) : text; }

}  // namespace

QString UnitName(int unit) { return unit == 0 ? QStringLiteral("mil") : QStringLiteral("mm"); }

// Letter case counts in both comparisons. In a list of one name the first test wins and gives
// "gtl".
QString BarLayerName(const ZrLayerNameList& names, const QString& layer)
{
    const QStringList& list = names.GetLayerNames();
    if (layer.isEmpty() || list.isEmpty()) return layer;
    if (layer == list.first()) return QStringLiteral("gtl");
    if (layer == list.last()) return QStringLiteral("gbl");
    return layer.toLower();
}

QString BarFileLine(const ImpedanceParameters& record, const ZrLayerNameList& names, const ReportLayers& layers)
{
    const int code = record.structureCode;
    // Codes are the structure index + 1, so 1, 2, 5 and 7 are the indices 0, 1, 4 and 6, those
    // without a trace separation. Codes 5 to 8, tested below, are the ones with ground copper.
    const bool single = code == 1 || code == 2 || code == 5 || code == 7;
    const QStringList fields = {
        QStringLiteral("false"),
        single ? Tr("Single") : Tr("Diff"),
        BarLayerName(names, layers.test),
        OrText(BarLayerName(names, layers.upper), "no"),
        OrText(BarLayerName(names, layers.lower), "no"),
        code >= 5 && code <= 8 ? QStringLiteral("true") : QStringLiteral("false"),
        OrText(record.textD1(0), "0"),
        record.textImpedance(),
        QStringLiteral("+/-10%"),
        OrText(record.textW1(0), "0"),
        OrText(record.textS1(0), "0"),
        QStringLiteral("0"),
    };
    return fields.join(QLatin1Char(' ')) + QLatin1Char('\n');
}

// Expects bare "\n" line ends, because a "\r\n" already in the text would gain a second CR.
// WriteLocalTextFile opens its file without text mode for the same reason.
QByteArray LocalTextBytes(const QString& text)
{
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray utf8 = crlf.toUtf8();
    const std::string local = platform::Utf8ToCp936(std::string_view(utf8.constData(), size_t(utf8.size())));
    return QByteArray(local.data(), int(local.size()));
}

bool WriteLocalTextFile(const QString& path, const QString& text)
{
    if (path.isEmpty()) return false;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = LocalTextBytes(text);
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // Closing flushes buffered bytes, and a full disk may show only then, so the error is read
    // after close() and combined with the count that write() accepted.
    return written && file.error() == QFileDevice::NoError;
}

DiagramTexts BuildDiagramTexts(int unit, int structure, const ImpedanceParameters& record,
                               const ReportLayers& layers)
{
    DiagramTexts texts;
    if (structure < 0 || structure >= kStructureCount) return texts;
    const Diagram& diagram = kDiagrams[structure];
    // The two extra lines are the empty one at the top and the one after the last line end:
    // "outsingle" lists 8 fields, so its count is 10.
    texts.lineCount = int(diagram.fields.size()) + 2;
    texts.picture = QStringLiteral(":/icon/img/impedance/mode/%1.png").arg(QLatin1String(diagram.picture));
    texts.parameters = ParameterText(diagram, record, unit);
    texts.information = InformationText(structure, record, layers, unit);
    return texts;
}

// Sums in report units and rounds each edge on its own, so rounding errors do not add up. Three
// columns of 426 scaled to 1000 give 0, 333, 667 and 1000; adding rounded widths would end at 999.
QVector<int> ScaledEdges(const QVector<int>& widths, int width)
{
    QVector<int> edges{0};
    int x = 0;
    for (int w : widths) {
        x += w;
        edges.append(ScaledX(x, width));
    }
    return edges;
}

int ScaledX(int x, int width)
{
    // Converting to double first avoids integer overflow and truncation; halves round away from
    // zero, so 639 scaled to 1001 gives 501.
    return int(std::lround(double(x) * width / kReportTableUnits));
}

int ThicknessHundredths(const QString& thickness)
{
    // Rounding matters because 1.15 * 100.0 is slightly below 115 in binary and a plain cast would
    // give 114.
    return int(std::lround(ReadNumber(thickness) * 100.0));
}

}  // namespace impedance
