#pragma once

#include <QDialog>
#include <QString>

class Ui_zrBomIntroduction;

// The small dialog that describes the BOM functions, with a "Close" button;
// the analysis window fills its text and runs it modally.
class zrBomIntroduction : public QDialog {
    Q_OBJECT
public:
    explicit zrBomIntroduction(QWidget* parent = nullptr);
    ~zrBomIntroduction() override;

    // Shows the text and fits the label to it.
    void setContentText(const QString& text);
    Ui_zrBomIntroduction* ui() const { return form; }

public Q_SLOTS:
    void closeBtnClick();

private:
    Ui_zrBomIntroduction* form = nullptr;
};
