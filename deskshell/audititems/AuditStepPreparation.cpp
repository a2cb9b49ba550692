/*
 * Readies a board step for an audit and finds the netlist and BOM files that belong to it. The
 * preparation works on one step in a fixed order: layer classification, stroke-to-pad conversion
 * side by side, net extraction, then dead-copper marking. The folder lookups share one listing of
 * visible files, take its first match and answer an empty string when there is none, so callers
 * test for empty instead of handling errors.
 */
#include "deskshell/audititems/AuditStepPreparation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include "auditcore/copper/DeadCopper.h"
#include "auditcore/intake/LayerAnalyze.h"
#include "auditcore/intake/LayerLine2Pad.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditHost.h"
#include "deskshell/shell/ZrRecentlyFile.h"
#include "platform/Folders.h"

namespace {

// Takes the converter by its base type, so mask and signal conversions start the same way. The job
// has to be set before the start, as the constructors receive only layers.
void runLine2Pad(LayerLine2Pad& converter, ZrJob* job) {
    converter.job = job;
    converter.StartLine2Pad();
}

// Converts one side: the mask first, then the signal and the paste layer
// under the mask's openings. Nothing without a mask layer.
void convertSide(ZrLayerref* mask, ZrLayerref* signal, ZrLayerref* paste, ZrJob* job) {
    // The mask is the reference for the signal and paste conversions, so a side without one is
    // left as drawn.
    if (!mask) return;
    MaskLayerLine2Pad maskConverter(mask);
    runLine2Pad(maskConverter, job);
    if (signal) {
        SignalLayerLine2Pad signalConverter(signal, mask);
        runLine2Pad(signalConverter, job);
    }
    if (paste) {
        SignalLayerLine2Pad pasteConverter(paste, mask);
        runLine2Pad(pasteConverter, job);
    }
}

// The common extensions of IPC-D-356 netlists: ".ipc", and ".d356" and
// ".356" as KiCad and other design tools write them.
bool isNetlistName(const QString& name) {
    // Only the text after the last dot counts: "board.v2.D356" gives "d356" and matches,
    // "board.ipc.bak" gives "bak" and does not.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("ipc") || suffix == QLatin1String("d356") || suffix == QLatin1String("356");
}

}  // namespace

void prepareAuditStep(ZrStep* step) {
    if (!step) return;
    LayerAnalyze layers;
    layers.pStep = step;
    layers.StartAnalyze();
    ZrJob* job = step->GetJob();
    // Both sides are converted before the nets are extracted, so the extraction sees the converted
    // pads.
    convertSide(layers.pTopMask, layers.pTopSignal, layers.pTopPaste, job);
    convertSide(layers.pBotMask, layers.pBotSignal, layers.pBotPaste, job);
    step->ExtractBoardNet(2.54e-4);
    // An interrupt is looked at only here; it skips the dead-copper marking, while the conversions
    // and nets already made stay.
    if (ZrWorkspace::getInterrupt()) return;
    CopperDeadAnalyze deadCopper;
    deadCopper.pStep = step;
    deadCopper.AnalyzeAllLayers();
}

namespace {

// The folder with "/" separators, as the operating system takes it.
QString slashedFolder(const QString& folder) {
    // The explicit replace is needed because fromNativeSeparators changes backslashes only where
    // they are the native separator. It works on a copy, so "C:\job" becomes "C:/job" on every
    // platform and the argument stays as it was.
    return QDir::fromNativeSeparators(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

}  // namespace

QStringList visibleFolderFiles(const QString& folder) {
    QStringList names;
    if (folder.isEmpty()) return names;
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDir(slashedFolder(folder).toStdString(), entries)) return names;
    for (const platform::DirEntry& entry : entries) {
        QString name = QString::fromStdString(entry.name);
        if (entry.isFile && !name.startsWith(QLatin1Char('.'))) names.append(name);
    }
    return names;
}

QString firstFolderFile(const QString& folder) {
    const QStringList names = visibleFolderFiles(folder);
    if (names.isEmpty()) return QString();
    return QDir::toNativeSeparators(QDir(slashedFolder(folder)).filePath(names.first()));
}

QString headlessBomFolder(const QString& inputPath) {
    // The lookahead leaves the following separator unread, so it can open the next match:
    // "a/Gerber/Gerber" becomes "a/BOM/BOM". The captured separator is put back by the
    // replacement.
    static const QRegularExpression gerberComponent(QStringLiteral("(^|[/\\\\])Gerber(?=[/\\\\]|$)"));
    return QString(inputPath).replace(gerberComponent, QStringLiteral("\\1BOM"));
}

QString findAuditBomFile(const ZrAuditContext* context, const QString& inputPath) {
    ZrAuditHost* host = context ? context->auditHost() : nullptr;
    return firstFolderFile(host ? host->GetBomFilePath() : headlessBomFolder(inputPath));
}

QString findIpcNetlist(const QString& folder) {
    QStringList netlists;
    for (const QString& name : visibleFolderFiles(folder))
        if (isNetlistName(name)) netlists.append(name);
    if (netlists.isEmpty()) return QString();
    const QString dir = slashedFolder(folder);
    // Several netlists are no error: the first is used and the log names it.
    if (netlists.size() > 1)
        qWarning("%d netlists in %s; using %s", int(netlists.size()), qPrintable(dir), qPrintable(netlists.first()));
    return QDir::toNativeSeparators(QDir(dir).filePath(netlists.first()));
}

QString auditNetlist(const QString& found, const ZrStep* step) {
    if (!found.isEmpty() || !step) return found;
    return QString::fromStdString(step->GetJobNetlistOrigin());
}

QString findJobIpcNetlist(int jobId) {
    ZrJobFileInfo info = ZrRecentlyFile::GetInstance()->GetJobFileInfo(static_cast<uint>(jobId));
    if (!info.valid) return QString();
    // value(0) gives an empty string when a converted job lists no path, and an empty folder then
    // leads to an empty result.
    QString folder = info.converted ? info.convertedPaths.value(0) : info.path;
    return findIpcNetlist(folder);
}
