#pragma once

#include "deskshell/boardview/ZrDrawToolPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class ZrAddArcOperation;

// The arc page: polarity, arc or ring, the stroke width (typed, or grabbed
// from an aperture on the board), how the clicks define the arc (any two
// points, any centre, a fixed radius), the fixed radius and the direction,
// for the workspace's add-arc operation. The width reaches the operation
// when its editing finishes. The radius field has no label of its own: it
// is read, and converted, in the unit of the width's label.
class ZrDrawArcWidget : public ZrDrawToolPage {
    Q_OBJECT
public:
    explicit ZrDrawArcWidget(QWidget* parent = nullptr);

    void RefreshPage() override;
    // The width and the fixed radius, and the width's label.
    void ConvertUnit() override;
    // A pick: the grabbed aperture's size into the width field.
    void onUpdatemMouseClcked() override;

    QComboBox* comboBox_polarity = nullptr;
    QLineEdit* lineEdit_size = nullptr;
    QLabel* unit_label = nullptr;
    QToolButton* toolButton_grab_aperture = nullptr;
    QComboBox* comboBox_shape_setting = nullptr;
    QRadioButton* radioButton_none = nullptr;
    QRadioButton* radioButton_45_90 = nullptr;
    QRadioButton* radioButton_value = nullptr;
    QGroupBox* groupBox_clock_angle = nullptr;
    QCheckBox* checkBoxccw = nullptr;
    QGroupBox* groupBox_custom_angel = nullptr;
    QLineEdit* lineEdit_custom_radius = nullptr;

public Q_SLOTS:
    void on_comboBox_polarity_currentIndexChanged(int index);
    void on_comboBox_shape_setting_currentIndexChanged(int index);
    void onDrawArcType();
    void onStateChanged(int);
    void on_lineEdit_size_editingFinished();
    void on_lineEdit_custom_radius_editingFinished();
    void on_toolButton_grab_aperture_clicked();

private:
    void BuildForm();
    // The full guard and the current add-arc operation; without the
    // operation RefreshPage runs instead and null is returned.
    ZrAddArcOperation* OperationOrRefresh();
    // The boxes that the chosen arc mode shows.
    void ShowModeBoxes();
};
