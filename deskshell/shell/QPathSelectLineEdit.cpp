/*
 * Emits clicked on a left press before passing the press on to the base line edit.
 */
#include "deskshell/shell/QPathSelectLineEdit.h"

#include <QMouseEvent>

QPathSelectLineEdit::QPathSelectLineEdit(QWidget* parent) : QLineEdit(parent) {}

void QPathSelectLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) Q_EMIT clicked();
    QLineEdit::mousePressEvent(event);
}
