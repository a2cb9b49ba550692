#pragma once

#include <QList>
#include <QString>

#include "deskshell/orders/ZrPCBParamItem.h"
#include "deskshell/shell/ZrDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QJsonObject;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class ZrPCBComboBox;
class ZrWinMsg;
struct ZrNetOrderInfoData;

// The manufacturing options of a PCB order: quantity, panel counts, rail,
// thickness, copper weights, mask and silkscreen colours, via process,
// surface finish, ENIG weight, marking and reports. The options persist in
// "parameters.json" of the per-user data folder and feed the valuation.
class ZrPCBParam : public ZrDialog {
    Q_OBJECT
public:
    explicit ZrPCBParam(QWidget* parent = nullptr);
    ~ZrPCBParam() override;

    // The document window's bridge: the data folder and the display scale.
    void SetWinMsg(ZrWinMsg* winMsg) { m_winMsg = winMsg; }
    void SetTemplateFolder(const QString& folder) { m_templateFolder = folder; }
    const QString& TemplateFolder() const { return m_templateFolder; }
    ZrPCBParamItem& Item() { return m_item; }

    // Prepares the dialog for the current board: size, layer count, inner
    // copper row, thickness list, then the saved options.
    void SetBoardInfo(const double& length, const double& width, const int& layers);

    // "Quantity" of the per-user file becomes "5"; every other key stays.
    bool ResetQuantity();
    // Moves the file's values into the controls; false when the file cannot
    // be read or the load stopped at an unusable mask colour.
    bool LoadParameters(const QString& path);
    // Writes the controls' values to `path` (atomically); false when the file
    // could not be written, and then nothing is emitted.
    bool SaveParameters(const QString& path);

    // The per-user file: data folder + "/parameters.json" (empty without a bridge).
    QString UserFilePath() const;

public Q_SLOTS:
    // Fills the option fields of a valuation form from the per-user file.
    void UpdateValuationPara(ZrNetOrderInfoData* data);

Q_SIGNALS:
    void PCBParamChange(const ZrPCBParamItem& var);
    void PCBParamClose();

private Q_SLOTS:
    void on_btn_ok_clicked();
    void on_btn_apply_clicked();
    void on_btn_close_clicked();
    void on_btn_export_clicked();
    void on_btn_import_clicked();
    void on_checkBox_production_clicked();
    void OnButtonClicked(int id);
    void OnbuttonClicked(int id);
    void OncomboBox_outer(const QString& text);
    void OnComboBoxRail(int index);
    void OnComboBoxwy(int index);

private:
    void BuildForm();
    void BuildBoardRows(QGridLayout* grid);
    void BuildOptionRows(QGridLayout* grid);
    void BuildCheckRows(QGridLayout* grid);
    QWidget* BuildButtons();
    QRadioButton* AddRadio(QButtonGroup* group, int id, const QString& name, const QString& text);
    QCheckBox* AddCheck(QList<QCheckBox*>& list, const QString& name, const QString& text);
    void ConnectRules();
    // The silkscreen follows the mask: black on white, white on the others.
    void ApplyMaskRule(int maskId);
    void SetEnigRowVisible(bool visible);
    // Saves to `path`; a file that cannot be written is reported by name.
    bool SaveOrReport(const QString& path);
    void RefreshItem();
    void LoadChecks(const QJsonObject& object, const QList<QCheckBox*>& boxes, const QString& key);
    QString ButtonText(int id) const;

    ZrWinMsg* m_winMsg = nullptr;
    ZrPCBParamItem m_item;
    QString m_templateFolder;

public:
    // The controls, by their object names' roles (tests and the owner read them).
    ZrPCBComboBox* comboBox_quantity = nullptr;
    QLineEdit* lineEdit_layercnt = nullptr;
    QLineEdit* lineEdit_size = nullptr;
    QLineEdit* lineEdit_setX = nullptr;
    QLineEdit* lineEdit_setY = nullptr;
    QComboBox* comboBox_rail = nullptr;
    QLineEdit* lineEdit_rail = nullptr;
    QComboBox* comboBox_thickness = nullptr;
    QComboBox* comboBox_outer = nullptr;
    QLabel* label_inner = nullptr;
    QComboBox* comboBox_inner = nullptr;
    QComboBox* comboBox_wy = nullptr;
    QLabel* label_eg = nullptr;
    QLabel* label_enig = nullptr;
    QButtonGroup* maskGroup = nullptr;
    QButtonGroup* silkGroup = nullptr;
    QButtonGroup* viaGroup = nullptr;
    QButtonGroup* finishGroup = nullptr;
    QButtonGroup* enigGroup = nullptr;
    QList<QCheckBox*> markingBoxes;
    QList<QCheckBox*> reportBoxes;
    QList<QLabel*> fixedWidthLabels;
};
