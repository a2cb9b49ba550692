#include "deskshell/boardview/ZrDialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* NewButtonRow(QWidget* parent, std::initializer_list<ZrButtonSpec> buttons) {
    auto* row = new QHBoxLayout();
    row->addStretch();
    for (const ZrButtonSpec& spec : buttons) {
        auto* b = new QPushButton(spec.text, parent);
        b->setObjectName(QString::fromLatin1(spec.name));
        b->setAutoDefault(false);
        row->addWidget(b);
        *spec.button = b;
    }
    return row;
}
