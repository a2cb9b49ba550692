#pragma once

#include <QString>
#include <QVector>

#include "deskshell/impedance/ImpedanceConfig.h"
#include "deskshell/shell/ZrDialog.h"

class QLabel;
class QLineEdit;

namespace Ui {
class zrImpedanceConfigSetting;
}

// The non-modal dialog of the impedance solver's constants. It owns the
// application's one ImpedanceConfig (lengths always in millimetres), shows
// it in the calculator's unit (0 mil, anything else mm), saves it into
// basic.json of the data folder and tells the calculator when it changed.
// The etch factor's row stays hidden; its value goes through unchanged.
class zrImpedanceConfigSetting : public ZrDialog {
    Q_OBJECT
public:
    // `parent` is the calculator in use; unit mm and the default constants.
    explicit zrImpedanceConfigSetting(QWidget* parent);
    ~zrImpedanceConfigSetting() override;

    // Reads the constants from basic.json (a file that cannot be read keeps
    // those held) and fills the fields in `unit`.
    void loadSetting(int unit);
    // The constants in force, for the calculator.
    const ImpedanceConfig& config() const { return m_config; }
    int unit() const { return m_unit; }

    // A length in mm as shown in `unit`: converted to mil when `unit` is 0,
    // four decimals.
    static QString formatLength(double mm, int unit);

public Q_SLOTS:
    // Takes every non-empty field (lengths from mil when the unit is 0),
    // saves, signals the change and hides the dialog. A field that is not a
    // number refuses the whole apply with a message naming it; a failed save
    // is reported, and the new values stay in force all the same.
    void applySetting();

Q_SIGNALS:
    void configurationChange();

private:
    // One constant's field, label, member and kind.
    struct Field {
        QLineEdit* edit;
        QLabel* label;
        double ImpedanceConfig::*member;
        bool length;  // shown in the calculator's unit
        int decimals;
    };
    QVector<Field> Fields() const;
    static QString SettingsFile();
    void ShowMessage(const QString& text);

    Ui::zrImpedanceConfigSetting* ui;
    int m_unit = 1;
    ImpedanceConfig m_config;
};
