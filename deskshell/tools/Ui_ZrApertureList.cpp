/*
 * Builds the aperture dialog's widgets, puts them into layouts and gives them their texts. setupUi
 * has to run before any of the widget pointers is used, and it calls retranslateUi itself once the
 * buttons exist.
 */
#include "deskshell/tools/Ui_ZrApertureList.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>

namespace {

// The object name is what connectSlotsByName matches later: "btn_close" leads to
// on_btn_close_clicked. A misspelt name leaves the button without effect.
QPushButton* Button(QDialog* dialog, const char* name) {
    auto* button = new QPushButton(dialog);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(75);
    return button;
}

}  // namespace

void Ui_ZrApertureList::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("ZrApertureList"));
    dialog->resize(497, 566);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    tableWidget = new QTableWidget(dialog);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // Must agree with the column numbers and the five header labels in ZrApertureList.cpp.
    tableWidget->setColumnCount(5);
    // Editing starts with a double click, so single clicks stay free for selecting rows.
    tableWidget->setEditTriggers(QAbstractItemView::DoubleClicked);
    tableWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->horizontalHeader()->setDefaultSectionSize(100);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    verticalLayout->addWidget(tableWidget);

    // Made without a parent; addLayout below hands it to the outer layout, which then owns it.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    btn_highlight = Button(dialog, "btn_highlight");
    horizontalLayout->addWidget(btn_highlight);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    btn_turnoff = Button(dialog, "btn_turnoff");
    horizontalLayout->addWidget(btn_turnoff);
    verticalLayout->addLayout(horizontalLayout);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer_2);
    btn_close = Button(dialog, "btn_close");
    horizontalLayout_2->addWidget(btn_close);
    verticalLayout->addLayout(horizontalLayout_2);

    retranslateUi(dialog);
    // Comes last because it looks through the dialog's existing children by object name; a widget
    // added after this call would not be connected.
    QMetaObject::connectSlotsByName(dialog);
}

// Can be called again after a language change. It covers the title and the buttons; the table's
// headers and cells get their texts in ZrApertureList.
void Ui_ZrApertureList::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("ZrApertureList", "ZrApertureList"));
    btn_highlight->setText(QCoreApplication::translate("ZrApertureList", "Highlight"));
    btn_turnoff->setText(QCoreApplication::translate("ZrApertureList", "Turn Off"));
    btn_close->setText(QCoreApplication::translate("ZrApertureList", "Close"));
}
