// The order parameter file of the order dialog: load, save, quantity reset
// and the valuation fields read from it.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSaveFile>

#include "deskshell/auditwindow/ZrNetOrderRecords.h"
#include "deskshell/orders/OrderRules.h"
#include "deskshell/orders/ZrPCBComboBox.h"
#include "deskshell/orders/ZrPCBParam.h"

namespace {

// The JSON object of the file at `path`; false when it cannot be read or
// holds no JSON document.
bool ReadJsonFile(const QString& path, QJsonObject& object) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) return false;
    // If the top level is an array, object() is empty and the result is still true; callers then
    // see every key as missing.
    object = doc.object();
    return true;
}

// Writes `object` as indented JSON through a temporary file renamed over
// `path`, so an interrupted write leaves the previous file whole.
bool WriteJsonFile(const QString& path, const QJsonObject& object) {
    if (path.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // A short write (a full disk) does not always mark the file as failed:
    // the length decides, and the temporary file is then dropped.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        // After cancelWriting(), commit() discards the temporary file instead of renaming it, so
        // the target keeps its old content.
        file.commit();
        return false;
    }
    return file.commit();
}

// A text that is not in the list, such as a thickness not offered for this layer count, leaves the
// current selection alone.
void SelectText(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    if (index >= 0) combo->setCurrentIndex(index);
}

// An id unknown to the group leaves the checked button as it is.
void CheckId(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) button->setChecked(true);
}

// Boxes 0 and 4 checked give [0, 4], the form LoadChecks reads back.
QJsonArray CheckedPositions(const QList<QCheckBox*>& boxes) {
    QJsonArray positions;
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked()) positions.append(i);
    return positions;
}

}  // namespace

void ZrPCBParam::LoadChecks(const QJsonObject& object, const QList<QCheckBox*>& boxes, const QString& key) {
    // A template is reproduced as it stands: unlisted boxes are unchecked.
    QVector<bool> listed(boxes.size(), false);
    for (const QJsonValue& value : object.value(key).toArray()) {
        // Anything that is not an integer becomes -1 and fails the range test. With five marking
        // boxes, [1, 4, 9] checks the second and the fifth and ignores 9; a repeated position has
        // no further effect.
        const int position = value.toInt(-1);
        if (position >= 0 && position < boxes.size()) listed[position] = true;
    }
    for (int i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(listed[i]);
}

// Values go into the controls step by step, not all or nothing. When the mask is unusable, the
// rows above it have already changed, while m_item is not refreshed and no signal is sent.
bool ZrPCBParam::LoadParameters(const QString& path) {
    QJsonObject file;
    if (!ReadJsonFile(path, file)) return false;
    comboBox_quantity->SetQuantity(file.value("Quantity").toString());
    const QJsonObject set = file.value("Set").toObject();
    lineEdit_setX->setText(set.value("X").toString());
    lineEdit_setY->setText(set.value("Y").toString());
    const QJsonObject rail = file.value("Break-away Rail").toObject();
    const int side = rail.value("side").toInt();
    // The side goes first, because changing it makes OnComboBoxRail overwrite the width with "5"
    // or "0"; the stored width then replaces that.
    if (side >= 0 && side < comboBox_rail->count()) comboBox_rail->setCurrentIndex(side);
    lineEdit_rail->setText(rail.value("value").toString());
    SelectText(comboBox_thickness, file.value("PCB Thickness").toString());
    const QJsonObject copper = file.value("Finished Copper Weight").toObject();
    // Outer before inner: selecting "2oz" here is what adds "2oz" to the inner list.
    SelectText(comboBox_outer, copper.value("Outer layer").toString());
    SelectText(comboBox_inner, copper.value("Inner layer").toString());

    // A missing key reads as 0, which is no mask id, so the load stops here.
    const int mask = file.value("Solder Mask Color").toInt();
    if (!maskGroup->button(mask)) return false;
    maskGroup->button(mask)->setChecked(true);
    // The silkscreen follows from the mask; the stored "Silkscreen" value is not read here.
    ApplyMaskRule(mask);
    CheckId(viaGroup, file.value("Via Process").toInt());
    const int finish = file.value("Surface Finish").toInt();
    CheckId(finishGroup, finish);
    SetEnigRowVisible(finish == zrorders::kFinishEnig);

    const QJsonObject marking = file.value("Marking requirements").toObject();
    LoadChecks(marking, markingBoxes, "checked");
    const int weekYear = marking.value("weekyear").toInt();
    if (weekYear >= 0 && weekYear < comboBox_wy->count()) comboBox_wy->setCurrentIndex(weekYear);
    // Shows or hides the week format to match the box just loaded.
    on_checkBox_production_clicked();
    LoadChecks(file, reportBoxes, "Report");
    // A file without this key keeps the weight that is currently checked.
    if (file.contains("ENIG Weight")) CheckId(enigGroup, file.value("ENIG Weight").toInt());
    // Must precede the signal, which carries m_item.
    RefreshItem();
    Q_EMIT PCBParamChange(m_item);
    return true;
}

// Radio buttons, check boxes, rail side and week format are stored as numbers, so a file does not
// depend on the language of the captions. Thickness and copper are stored as their untranslated
// list texts.
bool ZrPCBParam::SaveParameters(const QString& path) {
    QJsonObject object;
    object.insert("Quantity", comboBox_quantity->Quantity());
    object.insert("Set", QJsonObject{{"X", lineEdit_setX->text()}, {"Y", lineEdit_setY->text()}});
    object.insert("Break-away Rail",
                  QJsonObject{{"side", comboBox_rail->currentIndex()}, {"value", lineEdit_rail->text()}});
    object.insert("PCB Thickness", comboBox_thickness->currentText());
    object.insert("Finished Copper Weight", QJsonObject{{"Outer layer", comboBox_outer->currentText()},
                                                        {"Inner layer", comboBox_inner->currentText()}});
    object.insert("Solder Mask Color", maskGroup->checkedId());
    object.insert("Silkscreen", silkGroup->checkedId());
    object.insert("Via Process", viaGroup->checkedId());
    object.insert("Surface Finish", finishGroup->checkedId());
    object.insert("ENIG Weight", enigGroup->checkedId());
    object.insert("Marking requirements", QJsonObject{{"checked", CheckedPositions(markingBoxes)},
                                                      {"weekyear", comboBox_wy->currentIndex()}});
    object.insert("Report", CheckedPositions(reportBoxes));
    if (!WriteJsonFile(path, object)) return false;
    RefreshItem();
    Q_EMIT PCBParamChange(m_item);
    return true;
}

// Edits the file alone: the controls and m_item keep their values and no signal is sent.
bool ZrPCBParam::ResetQuantity() {
    const QString path = UserFilePath();
    QJsonObject object;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Closed before the rewrite, since Windows can refuse to replace a file that is still open.
    file.close();
    // Also catches a failed parse, which gives a null document; otherwise the file would be
    // replaced by one holding only "Quantity".
    if (!doc.isObject()) return false;
    object = doc.object();
    object.insert("Quantity", QStringLiteral("5"));
    return WriteJsonFile(path, object);
}

void ZrPCBParam::RefreshItem() {
    m_item.outerCopper = comboBox_outer->currentText();
    m_item.thicknessText = comboBox_thickness->currentText();
    // An empty selection converts to 0.
    m_item.thickness = m_item.thicknessText.toDouble();
}

// Works from the saved file, not the controls, so unsaved edits have no effect. If the file cannot
// be read, the start values for the layer count are used; without a bridge, data stays untouched.
void ZrPCBParam::UpdateValuationPara(ZrNetOrderInfoData* data) {
    if (!data || !m_winMsg) return;
    const auto text = [this](int id) { return ButtonText(id); };
    QJsonObject file;
    const zrorders::ValuationFields f = ReadJsonFile(UserFilePath(), file)
                                            ? zrorders::ValuationFromFile(file, data->layerCount, text)
                                            : zrorders::StartValuation(data->layerCount, text);
    data->surfaceCode = f.surfaceCode;
    data->bcount = f.bcount;
    data->bheight = f.bheight;
    data->copper = f.copper;
    data->insidecopper = f.insidecopper;
    data->color = f.color;
    data->charcolor = f.charcolor;
    data->cover = f.cover;
    data->spray = f.spray;
    data->cjh = f.cjh;
}
