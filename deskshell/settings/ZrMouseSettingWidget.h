#pragma once

#include "deskshell/shell/ZrDialog.h"

class QCheckBox;
class QRadioButton;

// The middle-mouse settings: whether two middle clicks centre the view, and
// which of two modes the middle button and the wheel follow ("Mode 1": the
// wheel zooms and a middle press moves the view; "Mode 2": a middle drag
// zooms and the wheel scrolls). Reads and writes no file: the owner fills it
// before showing it and stores what Ok reports.
class ZrMouseSettingWidget : public ZrDialog {
    Q_OBJECT
public:
    explicit ZrMouseSettingWidget(QWidget* parent = nullptr);
    ~ZrMouseSettingWidget() override;

    // Puts the two values into the form.
    void SetMouseState(bool centreOnDoubleClick, bool wheelZoomMode);

Q_SIGNALS:
    void writeMsg(bool centreOnDoubleClick, bool wheelZoomMode);

public Q_SLOTS:
    // Ok: reports the form's values, then closes.
    void on_pushButton_clicked();
    // Close: closes without a report.
    void on_pushButton_2_clicked();

private:
    void BuildForm();

    QCheckBox* m_doubleClick = nullptr;
    QRadioButton* m_mode1 = nullptr;
    QRadioButton* m_mode2 = nullptr;
};
