/*
 * Gives the desktop tests plain values to compare: counts, name lists, points in millimetres and
 * text. The functions keep no state between calls, so a test can take the same figure before and
 * after an action, or poll one until it changes. Those on images, jobs and files answer a null
 * image, a null job or an unreadable file with an empty or negative result, which leaves the
 * failing assertion to the test.
 */
#include "tests/desktop/desktop_checks.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/auditwindow/ZrAuditLP.h"
#include "deskshell/boardview/ZrLayerItem.h"

namespace desktop {

int DrawnPixels(const QImage& image) {
    if (image.isNull()) return 0;
    // Pixel (0, 0) stands for the background, so anything drawn over that corner turns the count
    // round.
    const QRgb background = image.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) drawn += image.pixel(x, y) != background;
    return drawn;
}

int Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return colours.size();
}

QStringList LayerNames(ZrJob* job) {
    QStringList names;
    if (job)
        for (ZrLayer* layer : job->GetLayers()) names << QString::fromWCharArray(layer->GetName());
    return names;
}

// A null row is skipped, so the list can be shorter than RowCount().
QStringList RowNames(ZrAuditLP* panel) {
    QStringList names;
    for (int i = 0; i < panel->RowCount(); ++i)
        if (ZrLayerItem* row = panel->Row(i)) names << row->GetName();
    return names;
}

ZrLayerref* LayerNamed(ZrJob* job, const QString& name) {
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return nullptr;
    // The first match wins when two layers share a name.
    for (ZrLayerref* ref : step->GetAllLayerref())
        if (ref->GetLayer() && QString::fromWCharArray(ref->GetLayer()->GetName()) == name) return ref;
    return nullptr;
}

QMap<QString, int> FeatureCounts(ZrJob* job) {
    QMap<QString, int> counts;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (step)
        for (ZrLayerref* ref : step->GetAllLayerref())
            if (ref->GetLayer())
                counts[QString::fromWCharArray(ref->GetLayer()->GetName())] = static_cast<int>(ref->GetAllEntity().size());
    return counts;
}

std::vector<AcGePoint2d> FlashesOf(const QString& path, int dcode) {
    std::vector<AcGePoint2d> flashes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return flashes;
    const QString text = QString::fromLatin1(file.readAll());
    // The second digit of each pair is the number of decimals: %FSLAX24Y24*% gives a scale of
    // 0.0001. With %MOIN*%, X12500 is then 1.25 inches, or 31.75 mm.
    const QRegularExpressionMatch format = QRegularExpression(QStringLiteral("%FS[LT]AX\\d(\\d)Y\\d(\\d)\\*%")).match(text);
    if (!format.hasMatch()) return flashes;
    const double xScale = std::pow(10.0, -format.captured(1).toInt());
    const double yScale = std::pow(10.0, -format.captured(2).toInt());
    const double unit = text.contains(QStringLiteral("%MOIN*%")) ? 25.4 : 1.0;
    int current = -1;
    const QRegularExpression select(QStringLiteral("^(?:G54)?D(\\d+)\\*$"));
    const QRegularExpression flash(QStringLiteral("^X(-?\\d+)Y(-?\\d+)D0?3\\*$"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        const QRegularExpressionMatch s = select.match(l);
        // The selected aperture holds for the lines that follow until another is selected. D codes
        // below 10 are operations, not apertures, and must not replace it.
        if (s.hasMatch() && s.captured(1).toInt() >= 10) current = s.captured(1).toInt();
        // Only a line with both coordinates and D03 or D3 counts as a flash.
        const QRegularExpressionMatch f = flash.match(l);
        if (f.hasMatch() && current == dcode)
            flashes.emplace_back(f.captured(1).toDouble() * xScale * unit, f.captured(2).toDouble() * yScale * unit);
    }
    return flashes;
}

bool PdfWritten(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return false;
    // The marker may be followed by an end of line.
    file.seek(std::max<qint64>(0, file.size() - 16));
    return file.readAll().contains("%%EOF");
}

QString RunTool(const QString& program, const QStringList& args) {
    QProcess tool;
    tool.start(program, args);
    // waitForFinished is also false when the program could not start, so a missing tool gives the
    // same "<failed>" as a non-zero exit code.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return QStringLiteral("<failed>");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

}  // namespace desktop
