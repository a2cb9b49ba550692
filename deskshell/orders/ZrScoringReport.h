#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "boardkit/shapes/BoundBox.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/orders/ZrPdfOutput.h"
#include "deskshell/shell/ZrDialog.h"

class QCheckBox;
class QFile;
class QGridLayout;
class QPainter;
class QPdfWriter;
class QPushButton;
class QRadioButton;
class ZrAuditContext;
class ZrAuditItem;
struct ZrViewAuditState;

// What the all-items part of the check report says about one kind name (or
// one single-value item's display name).
struct ZrReportItemSummary {
    int count = 0;
    QString valueText;
    bool allInWarningBand = true;
    int singleValue = 0;
    QString itemText;
};

// The report object of a design tab: the DFM check report of the last audit
// run of the current board view as an A4 PDF, and the two-page SMT assembly
// drawing of the board with its reference designators. Its form chooses the
// report's content and the categories listed under "All items".
class ZrScoringReport : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrScoringReport(QWidget* parent = nullptr);
    ~ZrScoringReport() override;

    // Mode 1 adds the all-items part to what modes 2 and 3 write. Asks for
    // the file; nothing is written when the name is empty, and a file that
    // cannot be written is reported.
    void OutputReport(int mode);
    // The assembly drawing: asks for the file and writes both pages.
    void ExportAssemblyDrawing();

    // The result value as report text: the text alone for the value -1,
    // else the text, the value and " mm" (or " mil" when asked).
    static QString FormatResultValue(const QPair<QString, float>& value, bool mil = false);
    // The 22 report categories in report order: key and display text.
    static std::vector<std::pair<QString, QString>> Categories();

    // The file dialog; tests replace it.
    zrpdf::SaveNameAsker askFileName = zrpdf::AskWithFileDialog;
    // Asked before the output button writes a report; false keeps it from
    // writing (the owner tells the user why). Unset: always allowed.
    std::function<bool()> outputAllowed;

    const std::vector<QCheckBox*>& CheckBoxes() const { return m_checkBoxes; }
    const QStringList& ChosenCategories() const { return m_chosen; }
    QRadioButton* radioAll = nullptr;
    QRadioButton* radioRed = nullptr;
    QRadioButton* radioWarning = nullptr;
    QPushButton* outputButton = nullptr;
    QPushButton* closeButton = nullptr;

Q_SIGNALS:
    void CloseBtnClicked();

public Q_SLOTS:
    void onOutPutBtnClicked();
    void onRadioButtonClicked();
    void onCheckedBoxClicked();

private:
    // Check report (ZrScoringReport.cpp, ZrScoringReportTables.cpp).
    void BuildForm();
    // Asks for the target and opens it for writing; false when cancelled or
    // when it cannot be opened (then reported).
    bool OpenTarget(QFile& file);
    // Closes and removes a target that could not be painted, and reports it.
    void DiscardTarget(QFile& file);
    void FillItemGrid();
    ZrViewAuditState* AuditRun() const;
    ZrWorkspace* Workspace() const;
    QString JobName() const;
    void DrawHeader(QPainter& p, int topOffset);
    void DrawBoardInfo(QPainter& p);
    void DrawBoardPictures(QPainter& p);
    void DrawWarningTitle(QPainter& p);
    void DrawWarningTableHeader(QPainter& p);
    void DrawWarningTable(QPainter& p, bool errorBand);
    void DrawWarningRow(QPainter& p, const QStringList& texts, const QString& picture, const QString& advice);
    void DrawAllItemsHeader(QPainter& p);
    void DrawAllItems(QPainter& p);
    void DrawCategory(QPainter& p, const QString& display, const QStringList& kinds,
                      const QMap<QString, ZrReportItemSummary>& summaries);
    // A new page when the page height is below the current y plus `need`.
    void BreakPageFor(QPainter& p, int need);
    int W(QPainter& p) const;
    int H(QPainter& p) const;

    // Assembly drawing (ZrAssemblyDrawing.cpp).
    void DrawAssemblyHeader(QPainter& p, bool top);
    void DrawAssemblyPicture(QPainter& p, bool top);
    void DrawDesignators(QPainter& p, bool top);
    // Renders the side's picture (mirrored for the bottom) into m_picture, at
    // the size it is drawn on the page, and lays it out.
    void RenderAssemblyPicture(bool top);
    // Where a picture of the size goes on a page of w x h: fitted to the
    // width below the header, or to the height and centred when too tall.
    void LayOutAssemblyPicture(const PictureSize& picture, int w, int h);

    std::vector<QCheckBox*> m_checkBoxes;
    QStringList m_chosen;
    QPdfWriter* m_writer = nullptr;
    QPrinter m_printer{QPrinter::ScreenResolution};
    int m_y = 0;
    QGridLayout* m_grid = nullptr;

    // The side last drawn by the assembly drawing.
    double m_picWidth = 0.0;  // pixels
    double m_picHeight = 0.0;
    BoundBox m_picBox;
    double m_picScale = 0.0;  // picture pixels per page unit
    double m_drawnHeight = 0.0;
    double m_drawnWidth = 0.0;
    double m_picLeft = 0.0;
    // Picture pixels per board millimetre of the side last rendered.
    double m_pixelsPerMm = 0.0;
    // The side's picture at its size on the page, from its rendering until
    // it is drawn there.
    QImage m_picture;
};
