#pragma once

#include <QLineEdit>

// A line edit that signals a left click: a path field that opens a chooser
// when clicked.
class QPathSelectLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit QPathSelectLineEdit(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
