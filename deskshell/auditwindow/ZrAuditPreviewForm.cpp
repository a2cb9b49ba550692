/*
 * Builds the widget tree of the progress and score dialog by hand and fills the pointers of
 * ZrAuditPreviewForm. setupUi is the way in: it has BuildTopArea make the coloured top area, then
 * puts a scroll area below it. BuildTopArea must create ui.widget before it calls the two row
 * builders, because they use it as the parent of their labels and buttons. The rows come back as
 * layouts without a parent and are owned once the column adds them. No signal is connected here;
 * the badge style sheets are handed out for whoever recolours the badge.
 */
#include "deskshell/auditwindow/ZrAuditPreviewForm.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// PreviewFont decodes these bytes as UTF-8, so the source has to be compiled with UTF-8 narrow
// strings or the family name will not match a font.
const char* const kPreviewFontFamily = "微软雅黑";

// The size is in points and so follows the screen's logical DPI, while the title's style sheet and
// the fixed widget sizes below are in pixels.
QFont PreviewFont(int pointSize, bool bold) {
    QFont font(QString::fromUtf8(kPreviewFontFamily));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

QLabel* NewPreviewLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Title row: a fixed spacer, the title, a stretch and the close button.
QHBoxLayout* BuildTitleRow(ZrAuditPreviewForm& ui) {
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(6);
    row->addItem(new QSpacerItem(13, 13, QSizePolicy::Fixed, QSizePolicy::Fixed));
    ui.label_2 = NewPreviewLabel(ui.widget, "label_2");
    ui.label_2->setStyleSheet(QString::fromUtf8("font: 75 16px \"微软雅黑\";"));
    ui.label_2->setText(QString::fromUtf8("可制造分析"));
    row->addWidget(ui.label_2);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.pushButton_close = new QPushButton(ui.widget);
    ui.pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    ui.pushButton_close->setMaximumSize(20, 20);
    ui.pushButton_close->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    ui.pushButton_close->setIcon(QIcon(QStringLiteral(":/icon/img/title_bar_img/close_app.png")));
    ui.pushButton_close->setFlat(true);
    row->addWidget(ui.pushButton_close);
    return row;
}

// The badge, the two text lines and the state button.
QHBoxLayout* BuildScoreRow(ZrAuditPreviewForm& ui) {
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(15);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    ui.label_score = NewPreviewLabel(ui.widget, "label_score");
    // The side of 70 is twice the border-radius of 35 in this badge's style sheet and in both
    // auditBadge styles, which makes the square a circle; change them together.
    ui.label_score->setFixedSize(70, 70);
    ui.label_score->setFont(PreviewFont(20, true));
    ui.label_score->setAlignment(Qt::AlignCenter);
    ui.label_score->setText(QStringLiteral("100"));
    // The fill equals that of auditBadgeGreenStyle but the border is lighter, so the badge looks
    // slightly different once a band style has been applied.
    ui.label_score->setStyleSheet(
        QStringLiteral("background-color: rgb(103, 194, 58);border-radius:35px;border-width:1px;"
                       "border-style:solid;border-color: rgb(179, 255, 155);color: rgb(255, 255, 255);"));
    row->addWidget(ui.label_score);

    auto* texts = new QVBoxLayout();
    texts->setObjectName(QStringLiteral("verticalLayout_4"));
    texts->setSpacing(20);
    // This spacer and its twin after label_item expand equally and keep the two lines vertically
    // centred beside the badge.
    texts->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui.label_info = NewPreviewLabel(ui.widget, "label_info");
    ui.label_info->setFont(PreviewFont(12, true));
    texts->addWidget(ui.label_info);
    ui.label_item = NewPreviewLabel(ui.widget, "label_item");
    ui.label_item->setFont(PreviewFont(12, false));
    texts->addWidget(ui.label_item);
    texts->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(texts);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* button = new QVBoxLayout();
    button->setObjectName(QStringLiteral("verticalLayout"));
    ui.btn_state = new QPushButton(ui.widget);
    ui.btn_state->setObjectName(QStringLiteral("btn_state"));
    ui.btn_state->setMinimumSize(110, 35);
    ui.btn_state->setFont(PreviewFont(13, false));
    // A radius of 17 just fits the minimum height of 35, whose half is 17.5, and gives round ends;
    // a taller button would show straight sides.
    ui.btn_state->setStyleSheet(
        QStringLiteral("QPushButton{border-radius:17px;color: rgb(118, 118, 118);border:1px solid rgb(215, 215, 215);"
                       "background-color: rgb(244, 244, 245);}\n"
                       "QPushButton:hover{background-color: rgb(206, 206, 206);}"));
    button->addWidget(ui.btn_state);
    ui.btn_report = new QPushButton(ui.widget);
    ui.btn_report->setObjectName(QStringLiteral("btn_report"));
    ui.btn_report->setMinimumSize(110, 35);
    ui.btn_report->setFont(PreviewFont(13, false));
    // This copies the sheet as it is now, so btn_state must be styled first, and a later change to
    // its sheet does not reach this button.
    ui.btn_report->setStyleSheet(ui.btn_state->styleSheet());
    // An explicit hide survives the dialog's own show, and a hidden widget takes no room in the
    // layout, so the state button stands alone until this one is shown.
    ui.btn_report->hide();
    button->addWidget(ui.btn_report);
    row->addLayout(button);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    return row;
}

void BuildTopArea(ZrAuditPreviewForm& ui, QDialog* dialog) {
    ui.widget = new QWidget(dialog);
    ui.widget->setObjectName(QStringLiteral("widget"));
    ui.widget->setFixedHeight(150);
    auto* column = new QVBoxLayout(ui.widget);
    column->setObjectName(QStringLiteral("verticalLayout_5"));
    column->setSpacing(0);
    column->setContentsMargins(0, 5, 5, 0);
    column->addLayout(BuildTitleRow(ui), 1);
    column->addLayout(BuildScoreRow(ui), 9);
    column->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // addItem takes no stretch, so the spacer gets its own by index: 0 is the title row, 1 the
    // score row, 2 the spacer. A row inserted above it shifts that index.
    column->setStretch(2, 1);
    ui.progressBar = new QProgressBar(ui.widget);
    ui.progressBar->setObjectName(QStringLiteral("progressBar"));
    // The fixed height wins over the stretch of 1 given below, so the bar stays a thin line
    // however high the top area becomes.
    ui.progressBar->setFixedHeight(2);
    ui.progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.progressBar->setTextVisible(false);
    ui.progressBar->setValue(0);
    ui.progressBar->setStyleSheet(
        QStringLiteral("QProgressBar{background-color: #E4E4E4;border: none;}\n"
                       "QProgressBar::chunk{background-color: #009900;}"));
    column->addWidget(ui.progressBar, 1);
}

}  // namespace

// The sheet replaces the badge's whole style when set, so it repeats the radius and text colour as
// well as the fill. The pointer is to a literal and must not be freed.
const char* auditBadgeGreenStyle() {
    return "background-color: rgb(103, 194, 58);border-radius:35px;\t\t\t\t\t\t\t\t   "
           "border-width:1px;border-style:solid;\t\t\t\t\t\t\t\t   "
           "border-color: rgb(103, 194, 58);color: rgb(255, 255, 255);";
}

const char* auditBadgeOrangeStyle() {
    return "background-color: rgb(230, 162, 60);border-radius:35px;\t\t\t\t\t\t\t\t   "
           "border-width:1px;border-style:solid;\t\t\t\t\t\t\t\t   "
           "border-color: rgb(230, 162, 60);color: rgb(255, 255, 255);";
}

// Expects a dialog that has no layout yet. The widgets end up as children of the dialog, which
// deletes them; the form's pointers are plain references and are dead after that.
void ZrAuditPreviewForm::setupUi(QDialog* dialog) {
    dialog->setObjectName(QStringLiteral("ZrAuditPreview"));
    dialog->resize(783, 525);
    dialog->setWindowTitle(QStringLiteral("ZrAuditPreview"));
    auto* outer = new QVBoxLayout(dialog);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    BuildTopArea(*this, dialog);
    outer->addWidget(widget);

    auto* lower = new QVBoxLayout();
    lower->setObjectName(QStringLiteral("verticalLayout_2"));
    lower->setSpacing(6);
    // Keeps the layout's own bottom margin while the other three are set to zero.
    const int bottom = lower->contentsMargins().bottom();
    lower->setContentsMargins(0, 0, 0, bottom);
    scrollArea = new QScrollArea(dialog);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    // The selector needs the object name set above; it limits the border to this frame, so the
    // widgets inside do not inherit it.
    scrollArea->setStyleSheet(
        QStringLiteral("QFrame#scrollArea {\n    border: 1px solid gray;\n\tcolor: rgb(255, 255, 255);\n}"));
    // Created without a parent because setWidget hands it over to the scroll area, which then owns
    // it.
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollArea->setWidget(scrollAreaWidgetContents);
    lower->addWidget(scrollArea);
    outer->addLayout(lower);
}
