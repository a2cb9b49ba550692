#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// One row of the archive chooser: the row text, a stretch and an "open"
// button that reports the row's id.
class ZrTgzItem : public QWidget {
    Q_OBJECT
public:
    explicit ZrTgzItem(const QString& text, QWidget* parent = nullptr);

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    QLabel* Label() const { return m_label; }
    QPushButton* Button() const { return m_button; }

Q_SIGNALS:
    void openItem(int id);

private:
    QLabel* m_label = nullptr;
    QPushButton* m_button = nullptr;
    int m_id = 0;
};
