#pragma once

#include <QTableWidget>

// A table widget that reports the text typed into a cell when the cell's
// editor commits.
class ZrTableWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit ZrTableWidget(QWidget* parent = nullptr);

Q_SIGNALS:
    // The row whose editing started last and the editor's text.
    void TextChange(int row, QString text);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected Q_SLOTS:
    void commitData(QWidget* editor) override;

private:
    int m_editRow = -1;
};
