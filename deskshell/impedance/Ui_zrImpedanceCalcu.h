#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The widgets of the impedance calculator, laid out by hand as a Designer
// form would be: one public pointer per widget, named by its object name.
// The form holds no behaviour; every widget belongs to its Qt parent. The
// eight structure pages carry only the fields and buttons the calculator
// wires; their full parameter grids are laid out with the impedance rows.
class Ui_zrImpedanceCalcu {
public:
    QVBoxLayout* verticalLayoutDialog;
    QVBoxLayout* verticalLayoutAreas;
    QVBoxLayout* verticalLayoutUpper;
    QHBoxLayout* horizontalLayoutColumns;
    QVBoxLayout* verticalLayoutStack;
    QHBoxLayout* horizontalLayoutBoard;
    QLabel* labelLayer;
    QLineEdit* lineEditLayerCnt;
    QLabel* labelBoardThick;
    QComboBox* comboBoxBoardThickness;
    QLabel* labelCopperThickness;
    QComboBox* comboBoxCopperThickness;
    QLabel* labelStructure;
    QComboBox* comboBoxStructure;
    QGroupBox* groupBox;
    QVBoxLayout* verticalLayoutGroupStack;
    QHBoxLayout* horizontalLayoutStackTable;
    QTableWidget* tableWidgetStack;
    QHBoxLayout* horizontalLayoutThickness;
    QPushButton* pushButtonSaveStack;
    QLabel* labelPressingThickness;
    QLabel* labelPressingThickNessValue;
    QLabel* labelCompleteBoardThickness;
    QLabel* labelCompleteBoardThickNessValue;
    QVBoxLayout* verticalLayoutImpedance;
    QHBoxLayout* horizontalLayoutTemplate;
    QPushButton* pushButtonLoadStack;
    QLabel* label_4;
    QComboBox* comboBoxUnit;
    QGroupBox* groupBox_2;
    QVBoxLayout* verticalLayoutGroupImpedance;
    QHBoxLayout* horizontalLayoutImpedanceTable;
    QTableWidget* tableWidgetImpedance;
    QHBoxLayout* horizontalLayoutImpedanceButtons;
    QPushButton* pushButtonAddImpedance;
    QPushButton* pushButtonMakeImpedance;
    QPushButton* pushButtonAllInverseCalculation;
    QPushButton* pushButtonAllCalculation;
    QPushButton* pushButtonExportPressInfo;
    QHBoxLayout* horizontalLayoutLower;
    QGroupBox* groupBox_3;
    QVBoxLayout* verticalLayoutCalculation;
    QStackedWidget* stackedWidget;
    QWidget* pageOutsingle;
    QWidget* pageInsingle;
    QWidget* pageOutdiff;
    QWidget* pageIndiff;
    QWidget* pageOutCoplanarSingle;
    QWidget* pageOutCoplanarDiff;
    QWidget* pageInCoplanarSingle;
    QWidget* pageInCoplanarDiff;
    // Page fields: the lower and upper trace width of each structure.
    QLineEdit* lineEditOSW1;
    QLineEdit* lineEditOSW2;
    QLineEdit* lineEditISW1;
    QLineEdit* lineEditISW2;
    QLineEdit* lineEditODW1;
    QLineEdit* lineEditODW2;
    QLineEdit* lineEditIDW1;
    QLineEdit* lineEditIDW2;
    QLineEdit* lineEditOCSW1;
    QLineEdit* lineEditOCSW2;
    QLineEdit* lineEditOCDW1;
    QLineEdit* lineEditOCDW2;
    QLineEdit* lineEditICSW1;
    QLineEdit* lineEditICSW2;
    QLineEdit* lineEditICDW1;
    QLineEdit* lineEditICDW2;
    // Page buttons: one inverse calculation per unknown of a structure.
    QPushButton* pushButtonOSW1Calculation;
    QPushButton* pushButtonISW1Calculation;
    QPushButton* pushButtonODW1Calculation;
    QPushButton* pushButtonODS1Calculation;
    QPushButton* pushButtonIDW1Calculation;
    QPushButton* pushButtonIDS1Calculation;
    QPushButton* pushButtonOCSW1Calculation;
    QPushButton* pushButtonOCSD1Calculation;
    QPushButton* pushButtonOCDW1Calculation;
    QPushButton* pushButtonOCDS1Calculation;
    QPushButton* pushButtonOCDD1Calculation;
    QPushButton* pushButtonICSW1Calculation;
    QPushButton* pushButtonICSD1Calculation;
    QPushButton* pushButtonICDW1Calculation;
    QPushButton* pushButtonICDS1Calculation;
    QPushButton* pushButtonICDD1Calculation;
    QHBoxLayout* horizontalLayoutCalcRow;
    QHBoxLayout* horizontalLayoutCalcInner;
    QPushButton* pushButtonParameterConfig;
    QPushButton* pushButtonZ0Calculation;
    QLineEdit* lineEditZ0Calculation;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

private:
    // One structure page: its two width fields and its page buttons.
    QWidget* setupPage(const char* name, QLineEdit*& w1, QLineEdit*& w2,
                       std::initializer_list<QPushButton**> buttons);
    void setupUpper(QDialog* dialog);
    void setupStackColumn(QDialog* dialog);
    void setupImpedanceColumn(QDialog* dialog);
    void setupLower(QDialog* dialog);
    void nameFieldsAndButtons();
};

namespace Ui {
class zrImpedanceCalcu : public Ui_zrImpedanceCalcu {};
}  // namespace Ui
