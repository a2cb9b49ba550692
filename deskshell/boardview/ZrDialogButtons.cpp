/*
 * Builds a dialog's button row, storing each new button through its entry's pointer; the returned
 * row has no parent until the caller puts it in a layout.
 */
#include "deskshell/boardview/ZrDialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* NewButtonRow(QWidget* parent, std::initializer_list<ZrRowButton> buttons) {
    auto* row = new QHBoxLayout();
    row->addStretch();
    for (const ZrRowButton& entry : buttons) {
        auto* b = new QPushButton(entry.text, parent);
        b->setObjectName(QString::fromLatin1(entry.name));
        b->setAutoDefault(false);
        row->addWidget(b);
        *entry.button = b;
    }
    return row;
}
