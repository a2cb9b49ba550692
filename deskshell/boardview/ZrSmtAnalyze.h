#pragma once

#include <array>
#include <vector>

#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class SmtAnalyze;
class ZrStep;
struct SmtShpShow;

// Counts the soldering pads of the open board: the surface-mount (paste)
// pads and the plug-in (through-hole) pads of each side, and marks one pad
// group at a time on the board. The counts stay until the next count or
// the next change of the board (BoardChanged): the analyser behind them
// points into the board's layers and shapes, so any change clears them.
class ZrSmtAnalyze : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    // The usage record of a pad count.
    static constexpr int kUsageRecord = 26;
    // The pad groups, in the order of their buttons and of the analyser's lists.
    enum Group { TopPaste = 0, BotPaste = 1, TopPlug = 2, BotPlug = 3 };

    explicit ZrSmtAnalyze(QWidget* parent = nullptr);
    ~ZrSmtAnalyze() override;

    // Gives the keyboard focus to the first caption.
    void ResetFocus();
    // Drops the analyser (the group buttons do nothing until the next count)
    // and shows "0" in every count field; the toggles stay.
    void ClearResult();
    // ZrBoardDialog: clears the counts and says so.
    void BoardChanged(ZrBoardChange change) override;
    // Whether the next press of the group's button marks its pads.
    bool MarksNext(Group group) const { return m_toggles[group]; }
    const SmtAnalyze* Analyser() const { return m_analyser; }

    QLabel* label_pasteLryCount = nullptr;
    QLineEdit* lineEdit_pasteLryCount = nullptr;
    QLineEdit* lineEdit_topPasteEnts = nullptr;
    QLineEdit* lineEdit_botPasteEnts = nullptr;
    QLineEdit* lineEdit_pasterCount = nullptr;
    QLineEdit* lineEdit_topPlugEnts = nullptr;
    QLineEdit* lineEdit_botPlugEnts = nullptr;
    QLineEdit* lineEdit_plugCount = nullptr;
    QPushButton* btn_topPasteEnts = nullptr;
    QPushButton* btn_botPasteEnts = nullptr;
    QPushButton* btn_topPlugEnts = nullptr;
    QPushButton* btn_botPlugEnts = nullptr;
    QPushButton* btn_cal = nullptr;
    QPushButton* btn_close = nullptr;

public Q_SLOTS:
    void on_btn_cal_clicked();
    void on_btn_topPasteEnts_clicked();
    void on_btn_botPasteEnts_clicked();
    void on_btn_topPlugEnts_clicked();
    void on_btn_botPlugEnts_clicked();
    void on_btn_close_clicked();

protected:
    // Takes the marks off the board before the dialog closes.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    QLineEdit* CountField(const char* name);
    QPushButton* CheckButton(const char* name);
    // The workspace's work step; null without a bridge, job or step.
    ZrStep* WorkStep() const;
    // The analyser when its counts belong to the current work step: marks
    // are set only on the shapes of the board on show.
    SmtAnalyze* CurrentAnalyser() const;
    const std::vector<SmtShpShow>& GroupList(Group group) const;
    // Takes the selected mark off the shapes and features of the analyser's
    // mask and paste layers and hides the step's profile.
    void ClearMarks();
    // Marks or unmarks one group and shows its layer alone.
    void MarkGroup(Group group);
    // Inverts the group's toggle and sets the three others.
    void FlipToggle(Group group);
    void ShowCounts();
    void Redraw() const;

    SmtAnalyze* m_analyser = nullptr;
    std::array<bool, 4> m_toggles{{true, true, true, true}};
};
