#pragma once

#include "deskshell/boardview/ZrDrawToolPage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class ZrAddSegOperation;

// The line page: polarity, line or rectangle, the width (typed, or grabbed
// from an aperture on the board) and how each new segment's direction is
// constrained, for the workspace's add-line operation.
//
// The width reaches the operation when its editing finishes, not at every
// keystroke: each width makes the work layer a round aperture, and those
// apertures go into the aperture table of an exported Gerber file. A field
// holding two numbers ("w h", a grabbed rectangle) keeps a rectangular
// aperture of that size as the line's aperture.
class ZrDrawLineWidget : public ZrDrawToolPage {
    Q_OBJECT
public:
    explicit ZrDrawLineWidget(QWidget* parent = nullptr);

    void RefreshPage() override;
    // The width field and its label; the custom angle has no unit.
    void ConvertUnit() override;
    // A pick: the grabbed round or rectangular aperture's size into the field.
    void onUpdatemMouseClcked() override;

    QComboBox* comboBox_polarity = nullptr;
    QLineEdit* lineEdit_size = nullptr;
    QLabel* unit_label = nullptr;
    QToolButton* toolButton_grap = nullptr;
    QComboBox* comboBox_shape_setting = nullptr;
    QLabel* label_icon = nullptr;
    QRadioButton* radioButton_none = nullptr;
    QRadioButton* radioButton_45_90 = nullptr;
    QRadioButton* radioButton_value = nullptr;
    QGroupBox* groupBox_custom_angel = nullptr;
    QLineEdit* lineEdit_custom_angle = nullptr;

public Q_SLOTS:
    void on_comboBox_polarity_currentIndexChanged(int index);
    void on_comboBox_shape_setting_currentIndexChanged(int index);
    // A direction button was clicked: the angle box shows for "Custom" only.
    void onAngleTypeChanged();
    void angleTypeSwitch();
    void on_lineEdit_size_editingFinished();
    void on_lineEdit_custom_angle_textChanged(const QString& text);
    void on_grap_btn_clicked();

private:
    void BuildForm();
    void SetShapePicture(int index);
    // Gives the operation the aperture of the width field.
    void ApplyWidth(ZrAddSegOperation* op);
};
