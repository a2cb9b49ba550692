#pragma once

#include <QComboBox>
#include <QHeaderView>
#include <QString>
#include <QVector>

class QMouseEvent;
class QPainter;

// A horizontal header that keeps one combo box per leading section and
// places the combo over its section instead of painting the section. The
// header is the Qt parent of its combos and deletes them itself. Sections
// past the last combo are painted as usual.
class zrComboxHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit zrComboxHeaderView(QWidget* parent = nullptr);
    ~zrComboxHeaderView() override;

    void appendCombo(QComboBox* combo);
    // Inserts before entry index; the column numbers of the following
    // combos are left to the owner.
    void insertCombo(int index, QComboBox* combo);
    // Deletes the combo at index and lowers the column number of every
    // following column combo by one; an index out of range does nothing.
    void removeCombo(int index);
    void clearCombos();
    // Null when index is not below the number of combos.
    QComboBox* comboAt(int index) const;
    int comboCount() const { return m_combos.size(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QVector<QComboBox*> m_combos;
};

// A combo box that stands for one table column: it reports a changed choice
// together with its column (once per distinct text), and forwards presses
// to the header it sits in and right clicks as a context-menu request.
class zrCustomizeCombox : public QComboBox {
    Q_OBJECT
public:
    explicit zrCustomizeCombox(QWidget* parent = nullptr);
    ~zrCustomizeCombox() override;

    void setColumn(int column) { m_column = column; }
    int column() const { return m_column; }
    void setReportEnabled(bool enabled) { m_reporting = enabled; }

Q_SIGNALS:
    void currentColTextChanged(int col, QString text);
    void showWidgetExcelMenu(QPoint pos);

public Q_SLOTS:
    void currentIndexChanged(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_column = 0;
    bool m_reporting = true;
    QString m_lastText;
};
