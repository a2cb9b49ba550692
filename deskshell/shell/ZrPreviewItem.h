#pragma once

#include <QString>
#include <QWidget>

class QFlowLayout;
class ZrPreItemWidget;

// The strip of audit tiles shown while a DFM run is in progress: one tile
// per item, flowing left to right and wrapping into rows; the newest tile
// follows the state of the running item.
class ZrPreviewItem : public QWidget {
    Q_OBJECT
public:
    ZrPreviewItem(QWidget* parent, double scale);

    // A new tile named `name`, sized by the language and the scale; it
    // becomes the current tile.
    void AddItem(const QString& name);
    void SetLanguage(const QString& code);
    // The current tile shows the picture at `picture` when that file
    // exists, else the built-in picture of the state (none for a state
    // outside 0 to 3). Nothing happens before the first tile.
    void SetItemState(const int& state, const QString& picture);

    QFlowLayout* FlowLayout() const { return m_flow; }
    ZrPreItemWidget* CurrentItem() const { return m_current; }

    QWidget* widget = nullptr;

Q_SIGNALS:
    void ShowAuditSolDlg(QString itemname);
    void PCBSizeCal(bool isuirel);

private:
    void BuildForm();

    QFlowLayout* m_flow = nullptr;
    ZrPreItemWidget* m_current = nullptr;
    QString m_language;
    double m_scale;
};
