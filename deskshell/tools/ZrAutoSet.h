#pragma once

#include <QMetaType>
#include <QString>
#include <memory>

#include "boardkit/model/ZrLayer.h"
#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class AutoSet;
class ZrJob;
class ZrLayerref;
class ZrStep;
class ZrWorkspace;
struct Ui_ZrAutoSet;

Q_DECLARE_METATYPE(ZrLayer*)

// The panel builder dialog: copies of the board outline in columns and
// rows (plain, or turned or mirrored in alternate columns and rows), framed
// by rails with mark points and location holes, drawn into a set layer of
// the open job by the analysis library's AutoSet. After a build it reports
// the panel size, the boards per panel and a one-line description of the
// parameters; it opens the utilisation calculator for the panel it built and
// the stamp-hole tool with the board pitch.
//
// A build checks everything first and touches no layer when it stops. The
// set layer it draws into is one it made itself (marked in the layer's
// attribute table); a name that belongs to any other layer of the job is
// refused, so a build never empties a real layer.
//
// The panel belongs to the design it was built for: when another design is
// opened, closed or comes to the front (BoardChanged) the builder goes back
// to its defaults and the order panel counts one board per panel again.
class ZrAutoSet : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    explicit ZrAutoSet(QWidget* parent = nullptr);
    ~ZrAutoSet() override;
    ZrAutoSet(const ZrAutoSet&) = delete;
    ZrAutoSet& operator=(const ZrAutoSet&) = delete;

    // Fills the form from the open job and the panel builder (made on the
    // first call); false without a job, a work step or a layer.
    bool initSetData();
    // Whether the job holds a set layer made by this builder under the name
    // of lineEdit_set.
    bool hasSetLayer();
    // Columns times rows of the held builder, each at least 1; 1 without one.
    int getSetCount();
    // A held builder goes back to its defaults.
    void resetAutoSet();
    // ZrBoardDialog: the layer choice again while the dialog is up; the
    // panel too for another design.
    void BoardChanged(ZrBoardChange change) override;

    Ui_ZrAutoSet* Form() const { return ui.get(); }
    // Null until the first initSetData or resetAutoSet.
    const AutoSet* Builder() const { return m_autoSet.get(); }
    // Whether the panel builder made the layer.
    static bool IsSetLayer(const ZrLayer* layer);

public Q_SLOTS:
    // The parameter description taken into the order notes; empty for no
    // panel (a count below 1, or one board with no lengths).
    QString getSetNoteInfo();
    void on_btn_apply_clicked();
    void on_btn_utilization_clicked();
    void on_change_set_mode(int index);
    void on_pushButton_stampHole_clicked();
    void on_lineEdit_L_textEdited(const QString& text);
    void on_lineEdit_R_textEdited(const QString& text);
    void on_lineEdit_T_textEdited(const QString& text);
    void on_lineEdit_B_textEdited(const QString& text);
    void on_checkBox_markPoint_toggled(bool checked);

Q_SIGNALS:
    void OpenUtilization(const double& width, const double& height);
    // Kind 2: a panel.
    void UpdatePCBSize(const double& width, const double& height, const int& kind);
    void UpdateTotalSet(int count);
    void UpdateSetInfo(const QString& note);
    void OpenStampHoleOperation(int xCount, double xOffset, int yCount, double yOffset);

private:
    void ConnectForm();
    ZrWorkspace* Workspace() const;
    ZrJob* Job() const;
    ZrStep* WorkStep() const;
    void updateParamVisibility();
    void ShowMessage(const QString& text);
    void FillFromBuilder();
    QString SizeText() const;
    // The reason a build cannot start with the form as it is, or empty.
    // `source` receives the chosen outline layer (null: the profile).
    QString BuildRefusal(ZrJob* job, ZrStep* step, ZrLayerref*& source) const;
    // The set layer of that name, emptied, or a new one; only after the
    // checks have passed.
    ZrLayerref* PrepareSetLayer(ZrJob* job, ZrStep* step, const std::wstring& name);
    void CopyFormToBuilder(ZrStep* step, ZrLayerref* source, ZrLayerref* target);

    std::unique_ptr<Ui_ZrAutoSet> ui;
    std::unique_ptr<AutoSet> m_autoSet;
    // Set while the builder tells of its own set layer.
    bool m_ownChange = false;
};
