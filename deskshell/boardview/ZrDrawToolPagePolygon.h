#pragma once

#include "deskshell/boardview/ZrDrawToolPage.h"

class QComboBox;
class QRadioButton;

// The polygon page: polarity, and surfaces of any shape (corner by corner)
// or rectangles, for the workspace's add-polygon operation. It has no
// lengths and grabs nothing; its RefreshPage also runs while the page is
// hidden, so a new operation gets the page's choices at once.
class ZrDrawPolygonWidget : public ZrDrawToolPage {
    Q_OBJECT
public:
    explicit ZrDrawPolygonWidget(QWidget* parent = nullptr);

    void RefreshPage() override;

    QComboBox* comboBox_polarity = nullptr;
    QRadioButton* radioButton_any_shape = nullptr;
    QRadioButton* radioButton_rect = nullptr;

public Q_SLOTS:
    void on_comboBox_polarity_currentIndexChanged(int index);
    void onTypeRadioBtnClicked();
};
