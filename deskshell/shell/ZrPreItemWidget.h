#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// One tile of the audit progress strip: the item's state picture (an
// animation while the item runs) above its name. A left click on the
// picture of a finished item asks for the item's result dialog, or for the
// board size calculation on the "Size" tile.
class ZrPreItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZrPreItemWidget(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // State 0 plays the animation file at `picture`; any other state shows
    // the picture file (an empty or unreadable path shows none).
    void SetState(const int& state, const QString& picture);
    int GetState() const { return m_state; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* label_icon = nullptr;
    QLabel* label_name = nullptr;

Q_SIGNALS:
    void ShowAuditSolDlg(QString itemname);
    void PCBSizeCal(bool isuirel);

private:
    void BuildForm();

    QMovie* m_movie = nullptr;
    int m_state = 0;
};
