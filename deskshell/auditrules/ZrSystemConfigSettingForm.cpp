/*
 * Builds the widgets of the rule dialog and gives them their translated texts. setupUi makes the
 * outer frame with its scroll area, lets a builder fill that area with the rule groups, and adds
 * the button row below it. Texts are collected in m_texts while widgets are made and are set
 * together by retranslateUi, which therefore has to run after the building steps.
 */
#include "deskshell/auditrules/ZrSystemConfigSettingForm.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Serves as translation context and as default object name. Translations are looked up by it, so a
// changed string would lose them.
const char kContext[] = "ZrSystemConfigSettingDialog";

// Reset and Cancel: white on blue.
QString BlueButtonStyleSheet()
{
    return QStringLiteral(
        "color:#FFFFFF;\n"
        "margin:1px 1px 2px 1px;\n"
        "background-color:rgba(51,127,209,230);\n"
        "border-radius:4px;");
}

// Save: white on red, lighter under the mouse.
QString RedButtonStyleSheet()
{
    return QStringLiteral(
        "QPushButton{\n"
        "background-color: rgb(214, 71, 59);\n"
        "color: rgb(255, 255, 255);\n"
        "border-radius:4px;\n"
        "}\n"
        "\n"
        "QPushButton:hover:hover{\n"
        "background-color: rgb(235, 78, 55);\n"
        "border-radius:4px;\n"
        "}\n");
}

// A maximumHeight of 0 leaves the height without an upper limit.
QPushButton* MakeButton(QWidget* parent, QHBoxLayout* row, const char* name, int maximumHeight,
                        const QString& styleSheet)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(QSize(120, 28));
    // 16777215 is Qt's largest widget size, so only the height is limited.
    if (maximumHeight > 0) button->setMaximumSize(QSize(16777215, maximumHeight));
    button->setStyleSheet(styleSheet);
    row->addWidget(button);
    return button;
}

}  // namespace

void Ui_ZrSystemConfigSettingDialog::setupUi(QDialog* dialog)
{
    // Drops pointers to widgets of an earlier call before new ones are collected.
    m_texts.clear();
    // Must come first: the builder below is given the scroll area's widget and layout, which are
    // made here.
    SetupFrame(dialog);
    ZrRuleFormBuilder builder(scrollAreaWidgetContents, verticalLayout_10, m_texts);
    SetupSwitchGroups(builder);
    SetupTrackAndPadGroups(builder);
    SetupHoleGroups(builder);
    SetupSpacingAndCountGroups(builder);
    // Takes up spare height below the last group, so the groups stay together at the top.
    verticalLayout_10->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    SetupButtonRow();
    retranslateUi(dialog);
    // Connects only slots named on_<object>_<signal>. The dialog's onOkBtnClicked and
    // onResetBtnClicked do not fit that pattern, so its constructor connects them itself.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_ZrSystemConfigSettingDialog::SetupFrame(QDialog* dialog)
{
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QString::fromLatin1(kContext));
    dialog->resize(693, 898);
    verticalLayout_9 = new QVBoxLayout(dialog);
    verticalLayout_9->setObjectName(QStringLiteral("verticalLayout_9"));
    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout_9->addWidget(widget);
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ConfigWidget = new QWidget(widget);
    ConfigWidget->setObjectName(QStringLiteral("ConfigWidget"));
    verticalLayout->addWidget(ConfigWidget);
    verticalLayout_3 = new QVBoxLayout(ConfigWidget);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    label_21 = new QLabel(ConfigWidget);
    label_21->setObjectName(QStringLiteral("label_21"));
    label_21->setWordWrap(true);
    label_21->setScaledContents(false);
    verticalLayout_3->addWidget(label_21);
    // Only the source text is noted here; retranslateUi sets it on the label.
    m_texts.push_back({label_21, "Tips:Every increase of 1oz in copper thickness will increase 2 mil in each parameter "
                                 ",and so on"});
    scrollArea = new QScrollArea(ConfigWidget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setMinimumSize(QSize(0, 0));
    // Lets the contents follow the size of the scroll area, so the geometry set below is just a
    // starting value.
    scrollArea->setWidgetResizable(true);
    verticalLayout_3->addWidget(scrollArea);
    // Made without a parent, because setWidget hands it over to the scroll area.
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(QRect(0, 0, 620, 3176));
    scrollAreaWidgetContents->setMinimumSize(QSize(0, 0));
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout_2 = new QVBoxLayout(scrollAreaWidgetContents);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // Also made without a parent; addLayout puts it under verticalLayout_2 once it is set up. The
    // rule groups go into this inner layout.
    verticalLayout_10 = new QVBoxLayout();
    verticalLayout_10->setSpacing(15);
    verticalLayout_10->setObjectName(QStringLiteral("verticalLayout_10"));
    verticalLayout_2->addLayout(verticalLayout_10);
}

// The row goes into verticalLayout, outside the scroll area, so the buttons stay in view while the
// rules scroll.
void Ui_ZrSystemConfigSettingDialog::SetupButtonRow()
{
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    verticalLayout->addLayout(horizontalLayout);
    // Added before the buttons, so the free width lies to their left.
    ZrRuleFormBuilder::Stretch(horizontalLayout);
    pushButton_reset = MakeButton(widget, horizontalLayout, "pushButton_reset", 0, BlueButtonStyleSheet());
    pushButton = MakeButton(widget, horizontalLayout, "pushButton", 28, BlueButtonStyleSheet());
    pushButton_2 = MakeButton(widget, horizontalLayout, "pushButton_2", 30, RedButtonStyleSheet());
    m_texts.push_back({pushButton_reset, "reset"});
    m_texts.push_back({pushButton, "Cancel"});
    m_texts.push_back({pushButton_2, "Save"});
}

void Ui_ZrSystemConfigSettingDialog::retranslateUi(QDialog* dialog)
{
    // The dialog's constructor sets "Config Setting" after setupUi, so a later call of this method
    // would bring "Dialog" back.
    dialog->setWindowTitle(QCoreApplication::translate(kContext, "Dialog", nullptr));
    for (const ZrFormText& text : m_texts) {
        const QString translated = QCoreApplication::translate(kContext, text.source, nullptr);
        // A group box takes a title where buttons and labels take a text, so the widget's type
        // decides the call. A widget of another type is passed over.
        if (auto* group = qobject_cast<QGroupBox*>(text.widget))
            group->setTitle(translated);
        else if (auto* button = qobject_cast<QAbstractButton*>(text.widget))
            button->setText(translated);
        else if (auto* label = qobject_cast<QLabel*>(text.widget))
            label->setText(translated);
    }
}
