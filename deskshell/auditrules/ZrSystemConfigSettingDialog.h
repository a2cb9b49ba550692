#pragma once

#include <QJsonObject>
#include <QList>

#include "deskshell/auditrules/ZrSystemConfigSettingForm.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QButtonGroup;

// The audit rule dialog "Config Setting": switches every rule of "sys.json"
// on or off and edits its limits, lengths shown in mil or millimetres. The
// opener creates it once, sets the event bridge before each opening and
// reloads it; Cancel and Save only hide it.
class ZrSystemConfigSettingDialog : public ZrDialog, public Ui::ZrSystemConfigSettingDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrSystemConfigSettingDialog(QWidget* parent = nullptr);
    ~ZrSystemConfigSettingDialog() override;

    // Store the shown length unit (0 mil, 1 mm) and name it on the 34 unit
    // labels of the length rows.
    void SetUnitMil();
    void SetUnitMm();

    // The loader of the rule "tag_number": Yes when "action" read as an
    // integer (default 0) is 1, No otherwise.
    void LoadTagNumber(QJsonObject rule);

    // 0: lengths are shown in mil; 1: in millimetres.
    int unitFlag = 0;

public Q_SLOTS:
    void onOkBtnClicked();
    void onResetBtnClicked();

private:
    void SetUnitText(const QString& unit);

    // The Bom switches share one group box, so each pair needs a group of its
    // own to exclude only its partner. The groups have no Qt parent: the
    // dialog deletes them.
    QList<QButtonGroup*> m_bomGroups;
};
