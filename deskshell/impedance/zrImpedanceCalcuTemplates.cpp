// The stack templates of the impedance calculator: the template tree under
// the program folder, the structure selector and the custom stack-up files.
#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>

#include "deskshell/impedance/StackUpRules.h"
#include "deskshell/impedance/ZrStackLayerList.h"
#include "deskshell/impedance/zrImpedanceCalcu.h"
#include "deskshell/net/ZrNetConnect.h"

// Both the load and the save dialog start in the folder given here.
QString zrImpedanceCalcu::fileDialogFolder() const
{
    const QString cache = ZrNetConnect::GetInstance()->GetStackCachePath();
    return cache.isEmpty() ? stackup::ProgramFolder() : cache;
}

// The flag is put back to its earlier value, not simply set to true, because loadStackUpTemplate
// calls this with the flag already off and needs it to stay off until its own work is done.
void zrImpedanceCalcu::refreshStructureList(const QString& fileName)
{
    QComboBox* box = ui.comboBoxStructure;
    // The refill's own index changes are not choices of the user: the slot
    // would take the first name before the kept one is selected again.
    const bool enabled = indexChangesEnabled;
    indexChangesEnabled = false;
    fillStructureList(box, fileName);
    indexChangesEnabled = enabled;
}

// A given file name becomes the only entry, without a look at the template tree. Otherwise the
// names come from the folder that matches the current language, layer count, board thickness and
// copper thickness.
void zrImpedanceCalcu::fillStructureList(QComboBox* box, const QString& fileName)
{
    box->clear();
    QStringList candidates;
    if (!fileName.isEmpty())
        candidates.append(fileName);
    else
        stackup::CollectFileNames(stackup::TemplateFolder(stackup::ProgramFolder(), language, layerCount,
                                                          boardThickness, copperThickness),
                                  candidates);
    // With nothing to offer, the box stays empty and structureName keeps its last value for now;
    // the next currentStructure call then sets it to the empty text.
    if (candidates.isEmpty()) return;
    // The box is the model's parent, so a later setModel on the box deletes this model when it is
    // replaced.
    auto* model = new QStandardItemModel(box);
    for (const QString& name : candidates) {
        auto* item = new QStandardItem(name);
        item->setToolTip(name);
        model->appendRow(item);
    }
    box->setModel(model);
    // The earlier choice survives a refill when its name is still offered: with A, B, C listed and
    // B kept, index becomes 1. If B is gone, structureName changes to A and index to 0.
    int index = candidates.lastIndexOf(structureName);
    if (index < 0) {
        structureName = candidates.first();
        index = 0;
    }
    box->setCurrentIndex(index);
}

// Reading the structure also stores it, so structureIndexChanged later compares against the name
// last used for a load.
QString zrImpedanceCalcu::currentStructure()
{
    structureName = ui.comboBoxStructure->currentText();
    return structureName;
}

bool zrImpedanceCalcu::loadStackTemplate(int layers, const QString& thickness, const QString& copper,
                                         const QString& lang, int)
{
    // The table is emptied before the file is tried, so a failed load leaves no rows of the former
    // stack on show.
    ui.tableWidgetStack->clearContents();
    ui.tableWidgetStack->setRowCount(0);
    const QString structure = currentStructure();
    const QString path = QDir::toNativeSeparators(
        stackup::TemplateFile(stackup::ProgramFolder(), lang, layers, thickness, copper, structure));
    ZrStackLayerList file;
    // An empty structure names the folder itself, which reads as nothing.
    if (!structure.isEmpty()) file.loadFile(path, false, 0);
    // The held layers are replaced even when nothing was read; an empty list alone decides that
    // the load failed.
    stackLayers = file.layers();
    stackEdited = false;
    if (stackLayers.isEmpty()) {
        setDlgTitle(QString());
        return false;
    }
    refreshStackTable();
    setDlgTitle(path);
    return true;
}

void zrImpedanceCalcu::structureIndexChanged(int)
{
    if (!indexChangesEnabled) return;
    const QString text = ui.comboBoxStructure->currentText();
    // An empty text or the name already in force asks for no reload, so picking the same entry
    // again leaves the present stack as it is.
    if (text.isEmpty() || text == structureName) return;
    structureName = text;
    reloadTreeTemplate();
    refreshImpedanceRows(false, true);
}

// The file is read and checked before any member or table changes, so a cancelled dialog or a
// refused file leaves the current stack in place.
void zrImpedanceCalcu::loadStackUpTemplate()
{
    QString path = chooseFileName(false, tr("Select Stack Template File"), fileDialogFolder(),
                                  QStringLiteral("JSON (*.json)"));
    if (path.isEmpty()) return;
    path = QDir::toNativeSeparators(path);
    ZrStackLayerList file;
    // A file that loads but holds no layers is refused in the same way as one that cannot be read.
    if (!file.loadFile(path, false, 0) || file.layers().isEmpty()) {
        showMessage(tr("Load stack template file error!"));
        return;
    }
    // The flag goes off only after the last early return, so no path out of this method leaves the
    // slot disabled.
    indexChangesEnabled = false;
    stackLayers = file.layers();
    ui.tableWidgetStack->clearContents();
    ui.tableWidgetStack->setRowCount(0);
    stackEdited = true;
    refreshStackTable();
    takeLayerCountFromNames();
    // Only the bare name goes into the selector: a chosen four.json becomes its single entry, and
    // structureName follows it.
    refreshStructureList(QFileInfo(path).fileName());
    restartOrRefreshImpedanceRows(ui.tableWidgetImpedance->rowCount() >= 1);
    indexChangesEnabled = true;
    setDlgTitle(path);
}

void zrImpedanceCalcu::saveStackUpTemplate()
{
    if (stackLayers.isEmpty()) return;
    const QString path = chooseFileName(true, tr("Save Stack Template File"), fileDialogFolder(),
                                        QStringLiteral("JSON (*.json)"));
    if (path.isEmpty()) return;
    ZrStackLayerList file;
    file.setLayers(stackLayers);
    const bool saved = ZrStackLayerList::writeTextFile(path, file.toJson());
    showMessage(saved ? tr("File saved successfully!") : tr("File saved failed!"));
}
