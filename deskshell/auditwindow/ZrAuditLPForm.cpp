/*
 * Builds the widgets of the audit panel in code and stores them in the fields of Ui_ZrAuditLP,
 * through which the panel reaches them. setupUi creates the outer layout, lets one builder after
 * another add its part from top to bottom, and writes the texts last. Each widget gets a Qt parent
 * that deletes it, so the fields are plain pointers. No signals are connected here; that is left
 * to the panel.
 */
#include "deskshell/auditwindow/ZrAuditLPForm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The hover and disabled rules replace the background only; text colour, border and radius still
// come from the first rule.
const char* const kDfmStyle =
    "QPushButton{background-color: rgb(8, 134, 218); color: white; border: 1px solid rgb(0, 147, 221); "
    "border-radius: 3px;}\n"
    "QPushButton:hover{background-color: rgb(7, 129, 209);}\n"
    "QPushButton:disabled{background-color: rgb(7, 122, 209);}";
// The selector names the object, so the border stays on the frame and is not passed on to the
// labels inside. It stops working if the object name in BuildJobFrame changes.
const char* const kFrameStyle = "QWidget#widget_LPframe{border: 1px solid gray; border-radius: 5px;}";
const char* const kBlackText = "color: black;";
// The same grey in every state hides hovering and selection, as the visible content is the row
// widgets placed on the items.
const char* const kListStyle =
    "QListWidget{background: #F0F0F0; border: none;}\n"
    "QListWidget::item{background: #F0F0F0; padding: 0px; margin: 0px;}\n"
    "QListWidget::item:hover{background: #F0F0F0;}\n"
    "QListWidget::item:selected{background: #F0F0F0;}\n"
    "QListWidget::item:selected:!active{background: #F0F0F0;}";

// Uses the class name as context, so these texts and the tr calls of the panel share one section
// of the translation.
QString LPText(const char* text) { return QCoreApplication::translate("ZrAuditLP", text); }

// Gives each widget its parent and object name in one step. The name is what style sheet selectors
// and findChild go by.
template <class Widget>
Widget* Named(QWidget* parent, const char* name) {
    auto* w = new Widget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* BlackLabel(QWidget* parent, const char* name) {
    auto* label = Named<QLabel>(parent, name);
    label->setStyleSheet(QString::fromLatin1(kBlackText));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Needs ui.verticalLayout to exist already, as the finished block is appended to it.
void BuildTop(Ui_ZrAuditLP& ui, QWidget* panel) {
    ui.topwidget = Named<QWidget>(panel, "topwidget");
    // The height for a display scale of 1; the panel's constructor replaces it with the scaled
    // one.
    ui.topwidget->setFixedHeight(80);
    auto* layout = new QVBoxLayout(ui.topwidget);
    // The left margin of 0 matters beyond looks: GetDfmButtonRect takes the left edge of topwidget
    // for that of the button.
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    ui.btn_dfm = Named<QPushButton>(ui.topwidget, "btn_dfm");
    // Of the 80 pixels, 28 for this button, 4 of spacing and 4 of bottom margin leave 44 for the
    // row below.
    ui.btn_dfm->setMinimumHeight(28);
    ui.btn_dfm->setStyleSheet(QString::fromLatin1(kDfmStyle));
    layout->addWidget(ui.btn_dfm);
    // Created without a parent; addLayout below hands it to the outer layout, which then owns it.
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    ui.btn_sim = Named<QPushButton>(ui.topwidget, "btn_sim");
    ui.btn_sizeCal = Named<QPushButton>(ui.topwidget, "btn_sizeCal");
    row->addWidget(ui.btn_sim);
    row->addWidget(ui.btn_sizeCal);
    layout->addLayout(row);
    ui.verticalLayout->addWidget(ui.topwidget);
}

void BuildJobFrame(Ui_ZrAuditLP& ui, QWidget* panel) {
    ui.widget_LPframe = Named<QWidget>(panel, "widget_LPframe");
    ui.widget_LPframe->setStyleSheet(QString::fromLatin1(kFrameStyle));
    auto* grid = new QGridLayout(ui.widget_LPframe);
    grid->setContentsMargins(6, 4, 6, 4);
    ui.label_job = BlackLabel(ui.widget_LPframe, "label_job");
    // A long job name does not widen the panel.
    ui.label_job->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui.label_step = BlackLabel(ui.widget_LPframe, "label_step");
    ui.comboBox_step = Named<QComboBox>(ui.widget_LPframe, "comboBox_step");
    ui.comboBox_step->setStyleSheet(QString::fromLatin1(kBlackText));
    // The job name spans both columns, while the step label and its box share the row below.
    grid->addWidget(ui.label_job, 0, 0, 1, 2);
    grid->addWidget(ui.label_step, 1, 0);
    grid->addWidget(ui.comboBox_step, 1, 1);
    // Spare width goes to the step box, so the label beside it keeps its natural size.
    grid->setColumnStretch(1, 1);
    ui.verticalLayout->addWidget(ui.widget_LPframe);
}

// Must be the first page added, because the panel selects the layer list by index 0.
void BuildLayerPage(Ui_ZrAuditLP& ui) {
    ui.page = Named<QWidget>(ui.stackedWidget, "page");
    auto* layout = new QVBoxLayout(ui.page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(4);
    // One above the other: side by side the narrow panel cuts their texts.
    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(4);
    ui.btn_append = Named<QPushButton>(ui.page, "btn_append");
    ui.btn_append->setIcon(QIcon(QStringLiteral(":/icon/img/append.png")));
    ui.btn_append->setIconSize(QSize(13, 13));
    ui.btn_sort = Named<QPushButton>(ui.page, "btn_sort");
    ui.btn_sort->setIcon(QIcon(QStringLiteral(":/icon/img/layermanage.png")));
    buttons->addWidget(ui.btn_append);
    buttons->addWidget(ui.btn_sort);
    layout->addLayout(buttons);
    ui.listWidget = Named<QListWidget>(ui.page, "listWidget");
    // No focus, editing or selection: the list only stacks the row widgets, and input is handled
    // by those.
    ui.listWidget->setFocusPolicy(Qt::NoFocus);
    ui.listWidget->setFrameShape(QFrame::NoFrame);
    ui.listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.listWidget->setSelectionMode(QAbstractItemView::NoSelection);
    ui.listWidget->setResizeMode(QListView::Adjust);
    ui.listWidget->setSpacing(1);
    ui.listWidget->setStyleSheet(QString::fromLatin1(kListStyle));
    // The stretch gives the list all height the two buttons leave.
    layout->addWidget(ui.listWidget, 1);
    ui.stackedWidget->addWidget(ui.page);
}

// Added second and therefore page 1 of the stack.
void BuildPicturePage(Ui_ZrAuditLP& ui) {
    ui.page_2 = Named<QWidget>(ui.stackedWidget, "page_2");
    auto* grid = new QGridLayout(ui.page_2);
    grid->setContentsMargins(4, 8, 4, 4);
    grid->setVerticalSpacing(10);
    ui.btn_top = Named<QRadioButton>(ui.page_2, "btn_top");
    // Radio buttons with the same parent exclude each other, so checking this one is enough to
    // give the pair a defined start.
    ui.btn_top->setChecked(true);
    ui.btn_bottom = Named<QRadioButton>(ui.page_2, "btn_bottom");
    grid->addWidget(ui.btn_top, 0, 0);
    grid->addWidget(ui.btn_bottom, 0, 1);
    ui.label = Named<QLabel>(ui.page_2, "label");
    // Left empty like the finish box below; the panel's constructor fills both with names whose
    // order matters.
    ui.comboBox_color = Named<QComboBox>(ui.page_2, "comboBox_color");
    grid->addWidget(ui.label, 1, 0);
    grid->addWidget(ui.comboBox_color, 1, 1);
    ui.label_2 = Named<QLabel>(ui.page_2, "label_2");
    ui.comboBox_sur = Named<QComboBox>(ui.page_2, "comboBox_sur");
    grid->addWidget(ui.label_2, 2, 0);
    grid->addWidget(ui.comboBox_sur, 2, 1);
    ui.label_3 = Named<QLabel>(ui.page_2, "label_3");
    ui.checkBox = Named<QCheckBox>(ui.page_2, "checkBox");
    ui.checkBox->setChecked(true);
    grid->addWidget(ui.label_3, 3, 0);
    grid->addWidget(ui.checkBox, 3, 1);
    ui.output_sum_dia_btn = Named<QPushButton>(ui.page_2, "output_sum_dia_btn");
    grid->addWidget(ui.output_sum_dia_btn, 4, 0, 1, 2);
    // The expanding spacer in row 5 takes the spare height and keeps the settings above it
    // together at the top.
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    ui.stackedWidget->addWidget(ui.page_2);
}

}  // namespace

void Ui_ZrAuditLP::setupUi(QWidget* panel) {
    panel->setObjectName(QStringLiteral("ZrAuditLP"));
    // The starting width of 276 lies within the limits of 100 and 400 set next.
    panel->resize(276, 802);
    panel->setMinimumWidth(100);
    panel->setMaximumWidth(400);
    panel->setStyleSheet(QString());
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(11, 11, 11, 0);
    BuildTop(*this, panel);
    BuildJobFrame(*this, panel);
    // The stack has to exist before the two page builders, which use it as parent and add
    // themselves to it.
    stackedWidget = Named<QStackedWidget>(panel, "stackedWidget");
    BuildLayerPage(*this);
    BuildPicturePage(*this);
    verticalLayout->addWidget(stackedWidget, 1);
    // Runs only after all builders, since it writes to widgets from each of them without checking
    // for null.
    retranslateUi(panel);
    stackedWidget->setCurrentIndex(1);
}

// Can be called again after a change of language, but it sets the job line back to the bare label,
// so UpdateJobInfo has to follow when a job is shown. The entries of the colour and finish boxes
// are not renewed here.
void Ui_ZrAuditLP::retranslateUi(QWidget* panel) {
    panel->setWindowTitle(LPText("ZrAuditLP"));
    btn_dfm->setText(LPText("DFM Analysis"));
    btn_dfm->setToolTip(LPText("Manufacturability design analysis"));
    btn_sim->setText(LPText("actual/simpic"));
    btn_sim->setToolTip(LPText("actual and simpic"));
    btn_sizeCal->setText(LPText("Create Profile"));
    btn_sizeCal->setToolTip(LPText("Automatically calculate the frame size"));
    label_job->setText(LPText("Job:"));
    label_step->setText(LPText("Step:"));
    btn_append->setText(LPText("Append File"));
    btn_sort->setText(LPText("Layer Management"));
    // translate reads the source text as UTF-8, so the escaped characters are part of the key and
    // must match the translation entry exactly.
    btn_sort->setToolTip(LPText("Layer name\u3001Sort\u3001attribute management tools"));
    btn_top->setText(LPText("Top"));
    btn_bottom->setText(LPText("Bottom"));
    label->setText(LPText("PCB Color"));
    label_2->setText(LPText("Surface Finish"));
    label_3->setText(LPText("Silk Screen"));
    output_sum_dia_btn->setText(LPText("Output Simulation Diagram"));
}
