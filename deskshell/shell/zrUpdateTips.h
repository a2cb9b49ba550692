#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// The update prompt: the update contents the online service announces, a
// question, and Yes (accepts) and No (rejects). No is hidden for an update
// the service marks as compulsory.
class zrUpdateTips : public QDialog {
    Q_OBJECT
public:
    explicit zrUpdateTips(QWidget* parent = nullptr);

    void SetNoButtonVisible(bool visible);
    // The question.
    void SetText(const QString& text);
    // The update contents; the label then adjusts its size.
    void setContentText(const QString& text);

    QPushButton* YesButton() const { return m_yes; }
    QPushButton* NoButton() const { return m_no; }
    QLabel* ContentsLabel() const { return m_contents; }
    QLabel* TipsLabel() const { return m_tips; }

public Q_SLOTS:
    void yesBtnClick();
    void noBtnClick();

private:
    QGroupBox* m_group = nullptr;
    QLabel* m_contents = nullptr;
    QLabel* m_tips = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
};
