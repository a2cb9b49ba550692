#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <vector>

#include "auditcore/outline/Utilization.h"
#include "deskshell/shell/ZrDialog.h"

class QJsonObject;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class ZrWinMsg;

// The utilisation result record as it rides in a table item.
using PbResult1 = UtilizationResult;
Q_DECLARE_METATYPE(PbResult1)

// The panel utilisation calculator: for a board (or a panel unit of the
// panel builder) and every checked laminate sheet of pinban.json in the
// program folder, lays the boards out on each allowed working-panel size and
// the panels on the sheet, and lists each sheet's two best panel sizes with
// their utilisation, counts and two annotated pictures. The layer count
// picks the group of limits ("2", "4", "other") and the board key the panel
// size limits inside it.
class ZrUtilization : public ZrDialog {
    Q_OBJECT
public:
    explicit ZrUtilization(QWidget* parent = nullptr);
    ~ZrUtilization() override;
    ZrUtilization(const ZrUtilization&) = delete;
    ZrUtilization& operator=(const ZrUtilization&) = delete;

    // Loads the dialog for a board; the same board again keeps the user's
    // edits. A missing or unreadable table clears the sheets and results and
    // says so.
    void SetBoardParam(const double& length, const double& width, const int& layerCount, const QString& key);

    // Bridge of the audit window: program folder and display scale factor.
    ZrWinMsg* winMsg = nullptr;

    QLineEdit* lineEdit_length = nullptr;
    QLineEdit* lineEdit_width = nullptr;
    QLineEdit* lineEdit_gap = nullptr;
    QLineEdit* lineEdit_edgesize = nullptr;
    QLineEdit* lineEdit_maxL = nullptr;
    QLineEdit* lineEdit_minL = nullptr;
    QLineEdit* lineEdit_maxW = nullptr;
    QLineEdit* lineEdit_minW = nullptr;
    QLabel* label_9 = nullptr;
    QListWidget* listWidget = nullptr;
    QPushButton* btn_cal = nullptr;
    QTableWidget* tableWidget = nullptr;
    QLabel* label_orig = nullptr;
    QLabel* label_panel = nullptr;

    // The layer-count group of pinban.json: "2" up to 2 layers, "4" for 3
    // and 4, "other" above.
    static QString GroupName(int layerCount);
    // A size text "length*width" in mm; false without '*', with a part that
    // is not a number, or with a size that is not positive.
    static bool ParseSize(const QString& text, double& length, double& width);
    // The rectangle that a placed item of length x width covers on its
    // container; a turned item covers width x length.
    static BoundBox PlacedBox(const Placement& placement, double length, double width);

    // Shows the results, grouped by sheet in the order of each sheet's first
    // result, and draws the pictures of the first row.
    void FillResultTable(const std::vector<UtilizationResult>& results);

public Q_SLOTS:
    void on_btn_cal_clicked();
    void OnItemClicked(QTableWidgetItem* item);

private:
    void BuildForm();
    QString ProgramFolder() const;
    double ScaleFactor() const;
    void ShowMessage(const QString& text);
    // Empties the sheet list, the sheet map, the result rows and pictures.
    void ClearSheetsAndResults();
    // False when the file cannot be read as a JSON object.
    bool LoadTable(QJsonObject& table) const;
    void ApplyLimits(const QJsonObject& table);
    void LoadSheets(const QJsonObject& table);
    // Widens the table so that its columns show in full.
    void FitTableWidth();
    void AddResultRow(const UtilizationResult& result, int row);
    void DrawSheetPicture(const UtilizationResult& result);
    void DrawPanelPicture(const UtilizationResult& result);

    QMap<QString, QVector<PanelCandidate>> m_sheets;
    double m_length = -1.0;
    double m_width = -1.0;
    QString m_key;
    int m_layerCount = -1;
};
