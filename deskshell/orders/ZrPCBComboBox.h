#pragma once

#include <QComboBox>
#include <QWidget>

#include "deskshell/orders/OrderRules.h"

class QIntValidator;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The "Other quantities" row of the quantity drop-down: a typed count is
// accepted only when the boards cover the order area and the count is a
// multiple of the step.
class ZrPCBUpWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZrPCBUpWidget(QWidget* parent = nullptr);

    // Recomputes the minimums for a board of `length` × `width` mm; a board
    // without a usable area keeps the previous ones.
    void SetBoardSize(double length, double width);

    int Minimum() const { return m_minimum.minimum; }
    int RoundedMinimum() const { return m_minimum.rounded; }

Q_SIGNALS:
    void CanNotClose();
    void EmitText(const QString& text);

private Q_SLOTS:
    void on_btn_ok1_clicked();

private:
    zrorders::QuantityMinimum m_minimum;
    QPushButton* m_caption = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QPushButton* m_ok = nullptr;
    QIntValidator* m_validator = nullptr;
};

// The quantity combo: a disabled display over a combo whose drop-down is a
// grid of the standard quantities with the other-quantity row below it.
class ZrPCBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ZrPCBComboBox(QWidget* parent = nullptr);

    void SetBoardSize(double length, double width);

    // The current quantity (the display's text).
    QString Quantity() const;
    void SetQuantity(const QString& text);

    QLineEdit* Display() const { return m_display; }
    QTableWidget* Grid() const { return m_grid; }
    ZrPCBUpWidget* OtherQuantity() const { return m_other; }

    // The 40 standard quantities, ascending.
    static const QList<int>& StandardQuantities();

public Q_SLOTS:
    void Onactivated(const QString& text);
    void OnEmitText(const QString& text);
    void OnCanNotClose();

private:
    void BuildGrid();

    QLineEdit* m_display = nullptr;
    QTableWidget* m_grid = nullptr;
    ZrPCBUpWidget* m_other = nullptr;
};
