#pragma once

#include <QStringList>
#include <vector>

#include "auditcore/bomsmt/SmtInquire.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ZrStep;

// The component search of the audit window: lists the components of the
// pick-and-place file that came with a converted design, finds a typed
// designator and brings the board view to it (a square marker with both
// diagonals, a 14 mm window, only the component side's signal and silk
// layers and the drill layer shown).
class zrSearchPadPos : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    // How many folder levels below the coordinate folder the walk descends.
    static constexpr int kMaxFolderDepth = 16;
    // Half width of the marker's strokes, and the margins of marker and view.
    static constexpr double kMarkerHalfWidth = 0.0508;
    static constexpr double kMarkerMargin = 2.0;
    static constexpr double kViewMargin = 5.0;

    explicit zrSearchPadPos(QWidget* parent = nullptr);

    // Mouse and arrow-key navigation in the table; never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The regular files below `folder`, depth first in listing order (by
    // name, ignoring case). Links are listed by the folder listing but never
    // followed, and the walk stops kMaxFolderDepth levels down, so a folder
    // loop cannot make it endless. Empty when the folder cannot be listed.
    static QStringList CollectFiles(const QString& folder);
    // The components of the first file of `files` that yields any.
    static std::vector<STUACGEPOINTINFO> ReadFirstComponents(const QStringList& files);

    // Replaces the coordinate list and fills one table row per record.
    void SetCoordInfo(std::vector<STUACGEPOINTINFO> records);
    const std::vector<STUACGEPOINTINFO>& CoordInfo() const { return m_coordInfo; }

    QGroupBox* groupBox = nullptr;
    QLabel* label = nullptr;
    QLineEdit* searchlineEdit = nullptr;
    QPushButton* search_pushButton = nullptr;
    QTableWidget* tableWidgetCoordInfo = nullptr;
    QPushButton* pushButton_cancel = nullptr;

public Q_SLOTS:
    // Rebuilds the table from the current job's coordinate file.
    void refreshCoordInfo();
    // Finds the designator typed in the search field.
    void searchBtnClicked();
    // Marks the component of `row` and brings the view to it.
    void navigateToDesgnator(int row);
    void on_pushButton_cancel_clicked();

Q_SIGNALS:
    // True for a component on the top side, false for the bottom side.
    void selectTopOrBot(bool top);

protected:
    // Removes the marker.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void SetUpTable();
    // The coordinate folder of the current job: the third converted path of
    // its file record, "" when there is none.
    QString CoordFolder() const;
    void ShowMessage(const QString& text);
    // Navigates to the last selected row and selects it; nothing without a
    // selected cell.
    void NavigateToSelection();
    // Hides every layer, then shows the side's layers for `layerText`.
    void ShowSideLayers(ZrStep* step, const std::string& layerText);

    std::vector<STUACGEPOINTINFO> m_coordInfo;
};
