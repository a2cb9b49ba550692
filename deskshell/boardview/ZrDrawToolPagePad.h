#pragma once

#include "deskshell/boardview/ZrDrawToolPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class ZrAddPadOperation;

// The pad page: polarity, shape (circle, square, rectangle, oval), rotation
// in whole degrees, size (typed, or grabbed with its shape from an aperture
// on the board) and a rectangular array of pads, for the workspace's add-pad
// operation. The array's pitches are read in the unit their label shows.
class ZrDrawPadWidget : public ZrDrawToolPage {
    Q_OBJECT
public:
    explicit ZrDrawPadWidget(QWidget* parent = nullptr);

    void RefreshPage() override;
    // The size and pitch fields with their three labels, then every field
    // to the operation.
    void ConvertUnit() override;
    // A pick: the grabbed circle, rectangle or obround's shape and size.
    void onUpdatemMouseClcked() override;

    QComboBox* comboBox_polarity = nullptr;
    QComboBox* comboBox_shape_setting = nullptr;
    QLabel* label_icon = nullptr;
    QComboBox* comboBox_rotate = nullptr;
    QLineEdit* lineEdit_size = nullptr;
    QLabel* label_width = nullptr;
    QLineEdit* lineEdit_y_size = nullptr;
    QLabel* unit_label = nullptr;
    QToolButton* toolButton_grab_aperture = nullptr;
    QLineEdit* lineEdit_nx = nullptr;
    QLineEdit* lineEdit_yx = nullptr;
    QLineEdit* lineEdit_dx = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEdit_dy = nullptr;
    QLabel* label_9 = nullptr;

public Q_SLOTS:
    void on_comboBox_polarity_currentIndexChanged(int index);
    void on_comboBox_shape_setting_currentIndexChanged(int index);
    void on_comboBox_rotate_currentIndexChanged(const QString& text);
    void on_lineEdit_size_editingFinished();
    void on_lineEdit_size_textChanged(const QString&);
    void on_lineEdit_y_size_textChanged(const QString&);
    void on_lineEdit_rowAndColFinished();
    void on_toolButton_grab_aperture_clicked();

private:
    void BuildForm();
    // The current add-pad operation; without one, RefreshPage runs instead
    // and null is returned.
    ZrAddPadOperation* OperationOrRefresh();
    // Shows a grabbed aperture's shape and size: the shape handler for the
    // index, the unit label, the two sizes, then the index selected.
    void ShowGrabbed(int shapeIndex, double w, double h, bool withHeight);
};
