/*
 * Shows the progress, the item tiles and the score of an analysis run that is carried out
 * elsewhere. OnPretreatment resets the counters, AddEntry and AddItem create the tile container on
 * demand, and OnProgressRate and onScoreChange update the figures until OnStopState closes the
 * run. The user's wishes go out as signals, StopAnalysis and CloseAuditPreDlg. The caption of the
 * state button doubles as the run state: IsAnalysing and on_btn_state_clicked compare it with the
 * translated words, so the places that set it must use exactly the same texts.
 */
#include "deskshell/auditwindow/ZrAuditPreview.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

#include "deskshell/auditwindow/ZrAuditPreviewForm.h"
#include "deskshell/shell/ZrPreviewItem.h"

namespace {

// Scores from this one up are shown green, below it orange.
constexpr int kGoodScore = 70;

}  // namespace

ZrAuditPreview::ZrAuditPreview(QWidget* parent)
    : ZrDialog(parent), ui(std::make_unique<ZrAuditPreviewForm>()) {
    // Must come first, since the connections below use the widgets it creates.
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The dialog drags by its top band.
    installEventFilter(this);
    connect(ui->pushButton_close, &QPushButton::clicked, this, &ZrAuditPreview::closeBtnClicked);
    // Named after the button, but connected here: the form is built in code.
    connect(ui->btn_state, &QPushButton::clicked, this, &ZrAuditPreview::on_btn_state_clicked);
    ui->btn_report->setText(tr("Check Report"));
    connect(ui->btn_report, &QPushButton::clicked, this, &ZrAuditPreview::OutputReport);
}

// Defined here because the unique_ptr needs the complete ZrAuditPreviewForm type to delete it.
ZrAuditPreview::~ZrAuditPreview() = default;

// Only stored. Call it before SetDpiFactor, which picks the English size by it, and before the
// first tile, when the container receives it.
void ZrAuditPreview::SetLanguage(const QString& code) { language = code; }

// Scales the top area, for example to 225 pixels at 1.5. The tile container takes the factor when
// it is created, so a later change does not reach an existing one.
void ZrAuditPreview::SetDpiFactor(const double& factor) {
    dpiFactor = factor;
    if (language == QLatin1String("en")) resize(780, 655);
    ui->widget->setFixedHeight(static_cast<int>(150 * factor));
}

void ZrAuditPreview::ResetView() {
    // The old content, and the tile container in it, goes with setWidget.
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    ui->scrollArea->setWidget(content);
    ui->scrollAreaWidgetContents = content;
    // setWidget has just deleted the container, so the pointer is cleared; EnsurePreviewItem then
    // builds a new one for the next run.
    previewItem = nullptr;
    ui->btn_state->setText(tr("Start"));
    SetReportAvailable(false);
    score = 100;
    ui->label_info->clear();
    ui->label_item->clear();
    ui->progressBar->setValue(0);
}

// Stays true after a click on "Pause", because the caption changes only once the run reports its
// end through OnStopState.
bool ZrAuditPreview::IsAnalysing() const { return ui->btn_state->text() == tr("Pause"); }

void ZrAuditPreview::SetReportAvailable(bool available) { ui->btn_report->setVisible(available); }

void ZrAuditPreview::ShowCheckOk() { ui->label_info->setText(tr("File check OK")); }

QColor ZrAuditPreview::TopColour() const { return QColor(bgRed, bgGreen, bgBlue); }

void ZrAuditPreview::OnProgressRate(const int& curr, const int& all) {
    total = all;
    done = curr;
    // The maximum is set before the value, because QProgressBar ignores a value outside its range.
    ui->progressBar->setMaximum(all);
    ui->progressBar->setValue(curr);
    ui->label_item->setText(tr("%1 item has been analyzed, %2 items left :").arg(curr).arg(all - curr));
    // The score is written into the text at this moment, so score changes have to arrive before
    // the last progress report to be included.
    if (curr == all) {
        ui->label_info->hide();
        ui->label_item->setText(tr("Your File Score is %1").arg(score));
    }
}

void ZrAuditPreview::EnsurePreviewItem() {
    if (previewItem) return;
    previewItem = new ZrPreviewItem(nullptr, dpiFactor);
    previewItem->SetLanguage(language);
    // The scroll area takes ownership and deletes its former content, which is why
    // scrollAreaWidgetContents is pointed at the new widget as well.
    ui->scrollArea->setWidget(previewItem);
    ui->scrollAreaWidgetContents = previewItem;
    connect(previewItem, &ZrPreviewItem::ShowAuditSolDlg, this, &ZrAuditPreview::ShowAuditSolDlg);
    connect(previewItem, &ZrPreviewItem::PCBSizeCal, this, &ZrAuditPreview::PCBSizeCal);
}

void ZrAuditPreview::AddEntry(const QString& name) {
    // The container keeps no category heading.
    Q_UNUSED(name);
    EnsurePreviewItem();
}

void ZrAuditPreview::AddItem(const QString& name) {
    // A caller that skipped AddEntry still gets its tile.
    EnsurePreviewItem();
    previewItem->AddItem(name);
    ui->label_info->setText(tr("%1 check in progress, Please wait...").arg(name));
}

void ZrAuditPreview::SetState(const int& state, const QString& dir) {
    // A state that arrives before there is a container is dropped.
    if (previewItem) previewItem->SetItemState(state, dir);
}

// False announces that a run begins, true that it has ended, whether completed or stopped early.
void ZrAuditPreview::OnStopState(const bool& isstop) {
    if (!isstop) {
        ui->label_2->setText(tr("Manufacturability Analysis"));
        ui->progressBar->setValue(0);
        ui->label_info->setText(tr("File check in progress, Please wait"));
        ui->btn_state->setText(tr("Pause"));
        SetReportAvailable(false);
        return;
    }
    // A run that ended before its last item is not reported as checked.
    ui->label_info->setText(done < total ? tr("File check stopped") : tr("File check OK"));
    ui->btn_state->setText(tr("Restart"));
    // Emitted only for a complete run, such as 12 of 12. A run stopped before its first progress
    // report still has total 0 and done -1 from OnPretreatment, so it counts as stopped and emits
    // nothing.
    if (total == done) Q_EMIT finishAnalysis();
}

// Sets the captions without a run: true gives the finished look but emits no finishAnalysis, false
// goes back to the start.
void ZrAuditPreview::setLabelInfoState(const bool& isstop) {
    if (isstop) {
        ui->label_info->setText(tr("File check OK"));
        ui->btn_state->setText(tr("Restart"));
        return;
    }
    ui->btn_state->setText(tr("Start"));
    ui->label_info->clear();
    ui->label_item->clear();
    ui->progressBar->setValue(0);
}

void ZrAuditPreview::OnPretreatment() {
    ui->label_item->setText(tr("Preprocessing"));
    score = 100;
    ui->label_score->setText(QStringLiteral("100"));
    total = 0;
    done = -1;
}

// Takes the item's deduction off and stops at zero: 100 less 15 gives 85, while 10 less 15 gives
// 0.
int ZrAuditPreview::LoweredScore(int current, int itemScore) { return std::max(0, current - itemScore); }

void ZrAuditPreview::onScoreChange(const int& itemScore) { ShowScore(LoweredScore(score, itemScore)); }

// A score of 70 is still green, 69 is orange. The three colour parts must be set before
// PaintTopArea, which reads them through TopColour.
void ZrAuditPreview::ShowScore(int value) {
    score = value;
    ui->label_score->setText(QString::number(score));
    const bool good = score >= kGoodScore;
    bgRed = good ? 225 : 253;
    bgGreen = good ? 243 : 246;
    bgBlue = good ? 216 : 236;
    PaintTopArea();
    // A style sheet is applied only when the band changes.
    const BadgeStyle band = good ? BadgeStyle::Green : BadgeStyle::Orange;
    if (badgeStyle == band) return;
    ui->label_score->setStyleSheet(QString::fromLatin1(good ? auditBadgeGreenStyle() : auditBadgeOrangeStyle()));
    badgeStyle = band;
}

void ZrAuditPreview::PaintTopArea() {
    QPalette palette = ui->widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(TopColour(), Qt::SolidPattern));
    ui->widget->setPalette(palette);
    // Without this a child widget does not paint its palette's window colour, and the new brush
    // would not show.
    ui->widget->setAutoFillBackground(true);
}

void ZrAuditPreview::analysisFinsih() {}

void ZrAuditPreview::closeBtnClicked() { close(); }

void ZrAuditPreview::on_btn_state_clicked() {
    score = 100;
    const QString text = ui->btn_state->text();
    if (text == tr("Restart")) {
        // The argument follows OnStopState: false asks for a run, true asks for the current one to
        // stop.
        Q_EMIT StopAnalysis(false);
    } else if (text == tr("Pause")) {
        ui->label_info->setText(tr("Wait For Pause"));
        Q_EMIT StopAnalysis(true);
    }
    // OnProgressRate hides this label when a run completes, so it has to be made visible again for
    // the next messages.
    ui->label_info->show();
}

// Reached from the close button through close() as well as from the window system. The signal goes
// out before the event is accepted, and closing is not refused even while a run is in progress.
void ZrAuditPreview::closeEvent(QCloseEvent* event) {
    ui->label_info->setText(tr("Wait For Pause"));
    Q_EMIT CloseAuditPreDlg();
    event->accept();
}
