#pragma once

#include <memory>

#include "deskshell/boardview/ZrDrawToolPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class ZrString;

// The text page: the stroke-font text that the workspace's add-text
// operation places, kept in step with the page's fields (text, font from
// the "fonts" folder beside the program, character width and height,
// stroke width, polarity, mirror, quarter-turn rotation). The stroke width
// can be grabbed from an aperture on the board.
//
// The page owns one text object and hands it to every add-text operation it
// makes; the operations only point at it. All three lengths are shown in
// the page's unit and given to the text in millimetres.
class ZrDrawTextWidget : public ZrDrawToolPage {
    Q_OBJECT
public:
    explicit ZrDrawTextWidget(QWidget* parent = nullptr);
    ~ZrDrawTextWidget() override;

    void RefreshPage() override;
    // Stroke width, character height and width, and their three labels;
    // nothing is sent to the text.
    void ConvertUnit() override;
    // Copies the page's fields into the text.
    void FillString(ZrString* text);
    // The file names of the fonts folder, "simple" chosen when there is one.
    void LoadFontList();
    // The page's own text object.
    ZrString* Text() const { return m_text.get(); }

    QLineEdit* lineEdit_text = nullptr;
    QComboBox* comboBox_polarity = nullptr;
    QComboBox* comboBox_rotate = nullptr;
    QLineEdit* lineEdit_width = nullptr;
    QLabel* unit_label_3 = nullptr;
    QComboBox* comboBox_Mirror = nullptr;
    QLineEdit* lineEdit_heigh = nullptr;
    QLabel* unit_label_2 = nullptr;
    QComboBox* comboBox_Font = nullptr;
    QLineEdit* lineEdit_coarse = nullptr;
    QLabel* unit_label = nullptr;
    QToolButton* toolButton_Aperture = nullptr;

public Q_SLOTS:
    // Every field's finished edit and every combo box's change run
    // RefreshPage.
    void on_toolButton_Aperture_clicked();
    // A pick: the text's grabbed stroke width into the field.
    void onUpdatemMouseClcked() override;

private:
    void BuildForm();
    QString FontPath() const;

    std::unique_ptr<ZrString> m_text;
};
