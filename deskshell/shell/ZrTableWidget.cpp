/*
 * Notes the row on each edit request; once the base class has committed an editor, emits that row
 * with the editor's text property.
 */
#include "deskshell/shell/ZrTableWidget.h"

#include <QVariant>

ZrTableWidget::ZrTableWidget(QWidget* parent) : QTableWidget(parent) {}

bool ZrTableWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    m_editRow = index.row();
    return QTableWidget::edit(index, trigger, event);
}

void ZrTableWidget::commitData(QWidget* editor)
{
    QTableWidget::commitData(editor);
    Q_EMIT TextChange(m_editRow, editor->property("text").toString());
}
