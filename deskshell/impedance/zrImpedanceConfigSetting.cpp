/*
 * Shows the impedance constants as text, turns edited text back into numbers and stores them. Both
 * directions walk the table from Fields(), which ties each edit to its label and ImpedanceConfig
 * member. loadSetting reads the file and records the unit in m_unit, and applySetting relies on
 * that unit to turn lengths back into millimetres. An accepted apply sets the members first, then
 * writes the file, sends the signal and hides the dialog.
 */
#include "deskshell/impedance/zrImpedanceConfigSetting.h"

#include <QMessageBox>
#include <QVector>

#include <cmath>

#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "ui_zrImpedanceConfigSetting.h"

namespace {

// One mil is 0.0254 mm, so lengths are divided by this to be shown in mil and multiplied by it
// when taken back.
constexpr double kMmPerMil = 25.4 / 1000.0;

// A field's text as a number; false for text that is not a finite number.
bool ParseNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);  // locale-independent
    return ok && std::isfinite(value);
}

}  // namespace

zrImpedanceConfigSetting::zrImpedanceConfigSetting(QWidget* parent)
    : ZrDialog(parent), ui(new Ui::zrImpedanceConfigSetting)
{
    ui->setupUi(this);
    connect(ui->pushButtonOK, &QPushButton::clicked, this, &zrImpedanceConfigSetting::applySetting);
    ui->pushButtonOK->setAutoDefault(false);
    // The hidden pair is still a row of Fields(), so loadSetting and applySetting go through it
    // like the visible ones.
    ui->label->hide();
    ui->lineEditEtchFactor->hide();
}

zrImpedanceConfigSetting::~zrImpedanceConfigSetting()
{
    delete ui;
}

// A new constant needs one row here to be both shown and applied. The row order also decides which
// bad field is reported first.
QVector<zrImpedanceConfigSetting::Field> zrImpedanceConfigSetting::Fields() const
{
    return {
        {ui->lineEditEtchFactor, ui->label, &ImpedanceConfig::etch_factor, true, 4},
        {ui->lineEditEr1, ui->label_2, &ImpedanceConfig::Er1, false, 4},
        {ui->lineEditEr2, ui->label_3, &ImpedanceConfig::Er2, false, 4},
        {ui->lineEditCEr, ui->label_4, &ImpedanceConfig::CEr, false, 4},
        {ui->lineEditC1, ui->label_5, &ImpedanceConfig::C1, true, 4},
        {ui->lineEditC2, ui->label_6, &ImpedanceConfig::C2, true, 4},
        {ui->lineEditC3, ui->label_7, &ImpedanceConfig::C3, true, 4},
        {ui->lineEditCopperRate, ui->label_8, &ImpedanceConfig::copper_rate, false, 2},
    };
}

QString zrImpedanceConfigSetting::SettingsFile()
{
    return ZrApp::GetInstance()->GetDataPath() + QStringLiteral("/basic.json");
}

// With 0.127 mm, unit 0 gives "5.0000" and any other unit gives "0.1270".
QString zrImpedanceConfigSetting::formatLength(double mm, int unit)
{
    const double shown = unit == 0 ? mm / kMmPerMil : mm;
    return QString::number(shown, 'f', 4);
}

void zrImpedanceConfigSetting::loadSetting(int unit)
{
    m_config.loadFile(SettingsFile());
    // The unit is kept together with the texts written in it; changing one without the other would
    // make applySetting convert wrongly.
    m_unit = unit;
    for (const Field& f : Fields()) {
        const double value = m_config.*f.member;
        f.edit->setText(f.length ? formatLength(value, m_unit) : QString::number(value, 'f', f.decimals));
    }
}

void zrImpedanceConfigSetting::ShowMessage(const QString& text)
{
    ZrMessageBox box(this);
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

void zrImpedanceConfigSetting::applySetting()
{
    // Every field is checked before any is taken, so a refused apply
    // changes nothing.
    const QVector<Field> fields = Fields();
    // The values start at zero, but the slot of an empty field is never read, since the second
    // loop skips the same fields.
    QVector<double> values(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QString text = fields[i].edit->text();
        if (text.isEmpty()) continue;
        if (!ParseNumber(text, values[i])) {
            ShowMessage(tr("%1 is not a number.").arg(fields[i].label->text()));
            fields[i].edit->setFocus();
            return;
        }
    }
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].edit->text().isEmpty()) continue;  // keeps its constant
        // In mil, a length typed as 5 is stored as 0.127; fields that are not lengths are stored
        // as typed in either unit.
        const bool fromMil = fields[i].length && m_unit == 0;
        m_config.*fields[i].member = fromMil ? values[i] * kMmPerMil : values[i];
    }
    if (!m_config.saveFile(SettingsFile())) ShowMessage(tr("File saved failed!"));
    // The signal follows the member updates, so a slot that reads config() gets the new constants.
    Q_EMIT configurationChange();
    hide();
}
