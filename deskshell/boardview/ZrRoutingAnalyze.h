#pragma once

#include <QString>
#include <vector>

#include "deskshell/boardview/ZrBoardDialog.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class ZrLayer;
class ZrLayerref;
class ZrStep;

// Works out the rout (milling) travel of a board or panel in two steps:
// "Analysis" turns the chosen frame layer, with the chosen drill layer, into
// a rout data layer (its name ends in "data"); "Generate" builds the cutter
// paths of that data layer with three cutter diameters and shows the number
// of paths, their length in metres and the length per square metre of the
// outline's box. No analysis state is kept between presses. A change of the
// board by anyone else (BoardChanged) lists the layers again and clears
// the figures.
class ZrRoutingAnalyze : public ZrDialog, public ZrAttachMsg, public ZrBoardDialog {
    Q_OBJECT
public:
    // The usage record of a cutter-path generation.
    static constexpr int kUsageRecord = 24;
    static const char* const kNoOutlineText;
    static const char* const kBadDiameterText;

    explicit ZrRoutingAnalyze(QWidget* parent = nullptr);

    // Lists the job's layers in both choices and preselects the frame (the
    // layer "set", else the outline found when the job was opened) and the
    // drill layer with the most holes; false without a job, work step or layer.
    bool InitLayers();
    // ZrBoardDialog.
    void BoardChanged(ZrBoardChange change) override;
    // The rout data layers of the step: names ending in "data", exact case.
    static std::vector<ZrLayerref*> DataLayers(ZrStep* step);
    // A length as shown: two decimals followed by "m".
    static QString MetreText(double metres);

    QComboBox* comboBox_gko = nullptr;
    QComboBox* comboBox_drl = nullptr;
    QLineEdit* lineEdit_big = nullptr;
    QLineEdit* lineEdit_mid = nullptr;
    QLineEdit* lineEdit_small = nullptr;
    QLineEdit* lineEdit_routcnt = nullptr;
    QLineEdit* lineEdit_routlen = nullptr;
    QLineEdit* lineEdit_unitrout = nullptr;
    QPushButton* btn_rout = nullptr;
    QPushButton* btn_gen = nullptr;

public Q_SLOTS:
    void on_btn_rout_clicked();
    void on_btn_gen_clicked();

private:
    void BuildForm();
    ZrStep* WorkStep() const;
    // The layer in step of the combo's current entry; false for an entry
    // without a layer ("<NULL>", or a layer the step no longer holds).
    bool CurrentLayerref(QComboBox* combo, ZrStep* step, ZrLayerref*& out) const;
    // Builds the cutter paths on the data layer and shows the figures.
    void GenerateOn(ZrLayerref* dataLayer);
    // The three diameters; false, with a message, unless each is above 0.
    bool ReadDiameters(double& big, double& mid, double& small);
    void Tell(const QString& text);
    // Shows a warning of the analysis once control is back in the event
    // loop of the main thread.
    void QueueWarning(const QString& text);
    // Lets the windows drop what points into the layers, then redraws.
    void LayersChanged();
    // Set while the dialog tells of its own change of the layers.
    bool m_ownChange = false;
};
