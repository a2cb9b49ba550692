#pragma once

#include <QColor>
#include <QString>
#include <memory>

#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QCloseEvent;
class ZrPreviewItem;
struct ZrAuditPreviewForm;

// The modeless dialog beside a DFM run: one tile per audit item as the
// analysis thread reaches it, the item under way, how many items are done,
// a progress bar and a round badge with the file score, which starts at 100
// and drops by each item's score. Its state button pauses a running run and
// restarts a stopped one; the button's text is the dialog's state ("Start"
// idle, "Pause" running, "Restart" stopped or finished).
class ZrAuditPreview : public ZrDialog, public ZrAttachMsg {
    Q_OBJECT

public:
    // Which badge style was applied last.
    enum class BadgeStyle { None, Green, Orange };

    explicit ZrAuditPreview(QWidget* parent = nullptr);
    ~ZrAuditPreview() override;

    void SetLanguage(const QString& code);
    // Stores the factor; the English layout is larger; the top area's
    // height follows the factor.
    void SetDpiFactor(const double& factor);
    // Drops the tiles and sets the score back to 100; the badge keeps its
    // text and style until the next run's preprocessing.
    void ResetView();
    bool IsAnalysing() const;
    void ShowCheckOk();
    // The report button, for a run that reached its last item.
    void SetReportAvailable(bool available);

    const ZrAuditPreviewForm& Form() const { return *ui; }
    ZrPreviewItem* PreviewItem() const { return previewItem; }
    int Score() const { return score; }
    int Total() const { return total; }
    int Done() const { return done; }
    BadgeStyle AppliedBadgeStyle() const { return badgeStyle; }
    // The top area's colour, (bgRed, bgGreen, bgBlue).
    QColor TopColour() const;
    // The file score after an item's score is taken off; never below 0.
    static int LoweredScore(int current, int itemScore);
    // Shows the file score in the badge and the top area's colours.
    void ShowScore(int value);

Q_SIGNALS:
    void StopAnalysis(bool isstop);
    void CloseAuditPreDlg();
    void ShowAuditSolDlg(QString itemname);
    void PCBSizeCal(bool isuirel);
    void finishAnalysis();
    // The report button was pressed.
    void OutputReport();

public Q_SLOTS:
    void OnProgressRate(const int& curr, const int& all);
    // The first category of a run creates the tile container; later ones
    // change nothing, so every tile of a run flows into one container.
    void AddEntry(const QString& name);
    void AddItem(const QString& name);
    void SetState(const int& state, const QString& dir);
    void OnStopState(const bool& isstop);
    void setLabelInfoState(const bool& isstop);
    void OnPretreatment();
    void onScoreChange(const int& itemScore);
    void analysisFinsih();
    void closeBtnClicked();
    void on_btn_state_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void EnsurePreviewItem();
    // Fills the top area with (bgRed, bgGreen, bgBlue).
    void PaintTopArea();

    std::unique_ptr<ZrAuditPreviewForm> ui;
    ZrPreviewItem* previewItem = nullptr;  // owned by the scroll area
    double dpiFactor = 1.0;
    QString language;
    int score = 100;
    int total = 0;
    int done = 0;
    int bgRed = 225;
    int bgGreen = 243;
    int bgBlue = 216;
    BadgeStyle badgeStyle = BadgeStyle::None;
};
