// The check report's dialog and the first part of its document: header,
// board information and the two board pictures.
#include "deskshell/orders/ZrScoringReport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/ZrViewAuditState.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZrApp.h"
#include "platform/Bitmap.h"

namespace {

// The report's categories: its key, the key of the audit item that files
// the category's kinds, and the English text for a key no item has.
struct ReportCategory {
    const char* key;
    const char* itemKey;
};

// The order here is also that of the check boxes and of the report's sections. The two keys differ
// in two rows: "ElectricalSignal" looks up the item "BreakageLine", and "MarkPoints" looks up
// "MarkerPoints".
constexpr ReportCategory kCategories[] = {
    {"ElectricalSignal", "BreakageLine"}, {"IPCComparison", "IPCComparison"}, {"MinLineWidth", "MinLineWidth"},
    {"MinLineSpace", "MinLineSpace"},     {"PadWidth", "PadWidth"},           {"PadToPadDistance", "PadToPadDistance"},
    {"GridSearch", "GridSearch"},         {"Aperture", "Aperture"},           {"Slot", "Slot"},
    {"RingHole", "RingHole"},             {"HoleToHole", "HoleToHole"},       {"HoleToLine", "HoleToLine"},
    {"CopperToEdge", "CopperToEdge"},     {"SpecialHole", "SpecialHole"},     {"StandardsCheck", "StandardsCheck"},
    {"HoleInPad", "HoleInPad"},           {"MaskCheck", "MaskCheck"},         {"DrlDensity", "DrlDensity"},
    {"GoldAreaRatio", "GoldAreaRatio"},   {"TestPoint", "TestPoint"},         {"MarkPoints", "MarkerPoints"},
    {"RoutCheck", "RoutCheck"},
};

constexpr int kReportGridColumns = 4;
constexpr double kReportViewScale = 20.0;

}  // namespace

ZrScoringReport::ZrScoringReport(QWidget* parent) : ZrDialog(parent) {
    g_reportFont14.setBold(true);
    // BuildForm goes first because it creates the grid that FillItemGrid fills and the buttons
    // connected below.
    BuildForm();
    FillItemGrid();
    connect(outputButton, &QPushButton::clicked, this, &ZrScoringReport::onOutPutBtnClicked);
    connect(closeButton, &QPushButton::clicked, this, &ZrScoringReport::CloseBtnClicked);
    for (QRadioButton* r : {radioAll, radioRed, radioWarning})
        connect(r, &QRadioButton::clicked, this, &ZrScoringReport::onRadioButtonClicked);
}

ZrScoringReport::~ZrScoringReport() = default;

void ZrScoringReport::BuildForm() {
    setWindowTitle(tr("ZrScoringReport"));
    resize(626, 359);
    auto* rows = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(tr("Type"), this));
    // The three buttons share one parent, so Qt makes them exclusive: checking one clears the
    // others, and onOutPutBtnClicked can take the third as checked once the first two are off.
    radioAll = new QRadioButton(tr("all item"), this);
    radioRed = new QRadioButton(tr("Red Warring"), this);
    radioWarning = new QRadioButton(tr("All Warring item"), this);
    radioAll->setChecked(true);
    for (QRadioButton* r : {radioAll, radioRed, radioWarning}) {
        r->setMinimumSize(150, 30);
        typeRow->addWidget(r);
    }
    typeRow->addStretch();
    auto* itemRow = new QHBoxLayout;
    auto* itemLabel = new QLabel(tr("Item"), this);
    itemLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    itemRow->addWidget(itemLabel);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("widget"));
    frame->setFrameShape(QFrame::Box);
    m_grid = new QGridLayout(frame);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(25);
    itemRow->addWidget(frame, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    outputButton = new QPushButton(tr("Output report"), this);
    outputButton->setMinimumSize(110, 35);
    outputButton->setFixedHeight(35);
    QFont bold = outputButton->font();
    bold.setPointSize(10);
    bold.setBold(true);
    outputButton->setFont(bold);
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setFixedHeight(35);
    closeButton->setMinimumWidth(80);
    QFont closeFont = closeButton->font();
    closeFont.setPointSize(11);
    closeButton->setFont(closeFont);
    buttonRow->addWidget(outputButton);
    buttonRow->addWidget(closeButton);
    rows->addLayout(typeRow, 2);
    rows->addLayout(itemRow, 10);
    rows->addLayout(buttonRow, 2);
}

void ZrScoringReport::FillItemGrid() {
    int i = 0;
    for (const auto& category : Categories()) {
        auto* box = new QCheckBox(category.second, this);
        box->setChecked(true);
        m_grid->addWidget(box, i / kReportGridColumns, i % kReportGridColumns);
        // The clicked signal does not come from setChecked, so the check set above never reaches
        // the slot and the text is put into m_chosen by hand below. Each text is stored once,
        // which lets the slot drop it with a single removeOne.
        connect(box, &QCheckBox::clicked, this, &ZrScoringReport::onCheckedBoxClicked);
        m_checkBoxes.push_back(box);
        if (!m_chosen.contains(category.second)) m_chosen.push_back(category.second);
        ++i;
    }
}

// The texts are translated anew on each call. The check boxes, m_chosen and the kinds map of the
// audit context are matched by this text and not by the key, so the form and the report need the
// same language in force.
std::vector<std::pair<QString, QString>> ZrScoringReport::Categories() {
    std::vector<std::pair<QString, QString>> out;
    for (const ReportCategory& c : kCategories) {
        const QString key = QString::fromLatin1(c.key);
        // The display name under which the item files its kinds, so that the
        // section finds them in any language.
        const AuditItemDescriptor* item = findAuditItemByKey(QString::fromLatin1(c.itemKey));
        out.emplace_back(key, item ? QCoreApplication::translate(item->className, item->name) : key);
    }
    return out;
}

QString ZrScoringReport::FormatResultValue(const QPair<QString, float>& value, bool mil) {
    if (value.second == -1.0f) return value.first;
    // Millimetres become mils by 1000 / 25.4, so 0.254 gives "10 mil". Six significant digits hide
    // the noise of the float, and no space is put between the text and the number.
    if (mil)
        return value.first + QString::number(value.second * 1000.0 / 25.4, 'g', 6) + QStringLiteral(" mil");
    return value.first + QString::number(static_cast<double>(value.second), 'g', 6) + QStringLiteral(" mm");
}

void ZrScoringReport::onOutPutBtnClicked() {
    if (outputAllowed && !outputAllowed()) return;
    OutputReport(radioAll->isChecked() ? 1 : radioRed->isChecked() ? 2 : 3);
}

// Nothing to do on a click: the choice is read from the buttons when the report is written.
void ZrScoringReport::onRadioButtonClicked() {}

void ZrScoringReport::onCheckedBoxClicked() {
    // sender() is null when the slot is called directly, and the slot then changes nothing. The
    // search keeps out check boxes that are not from the grid.
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box || std::find(m_checkBoxes.begin(), m_checkBoxes.end(), box) == m_checkBoxes.end()) return;
    if (box->isChecked()) {
        if (!m_chosen.contains(box->text())) m_chosen.push_back(box->text());
    } else {
        m_chosen.removeOne(box->text());
    }
}

ZrWorkspace* ZrScoringReport::Workspace() const {
    return winMsg ? winMsg->workspace : nullptr;
}

// The state is looked up on each call, so it follows the current view. It can be null, and the
// drawing methods test for that themselves.
ZrViewAuditState* ZrScoringReport::AuditRun() const {
    if (!winMsg || !winMsg->mainWidget) return nullptr;
    ZrGLWidget* view = winMsg->mainWidget->GetCurrentGLWidget();
    return view ? view->AuditState() : nullptr;
}

QString ZrScoringReport::JobName() const {
    ZrWorkspace* ws = Workspace();
    ZrJob* job = ws ? ws->GetCurJob() : nullptr;
    return job ? QString::fromWCharArray(job->GetJobName()) : QString();
}

// The viewport is in device pixels. In the check report, A4 at 300 dpi less 60 points at the left
// and at the right is about 1980 wide and 3508 high.
int ZrScoringReport::W(QPainter& p) const {
    return p.viewport().width();
}

int ZrScoringReport::H(QPainter& p) const {
    return p.viewport().height();
}

void ZrScoringReport::BreakPageFor(QPainter& p, int need) {
    // The limit is inclusive: on a page 3508 high a block of 650 still fits at y 2858, and from
    // 2859 on it moves to a new page.
    if (H(p) >= m_y + need) return;
    if (auto* device = dynamic_cast<QPagedPaintDevice*>(p.device())) device->newPage();
    m_y = 50;
}

bool ZrScoringReport::OpenTarget(QFile& file) {
    const QString name = QDir::toNativeSeparators(
        askFileName(this, tr("Press Structure /Impedance Meter Export"), QString(), QStringLiteral("StackFile (*.pdf)")));
    if (name.isEmpty()) return false;
    file.setFileName(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
    zrpdf::ReportUnwritable(name);
    return false;
}

void ZrScoringReport::DiscardTarget(QFile& file) {
    file.close();
    // The QFile keeps its name after the removal, so the message can still show it. OpenTarget has
    // truncated the file by then, so no earlier content is lost here.
    file.remove();
    zrpdf::ReportUnwritable(file.fileName());
}

void ZrScoringReport::OutputReport(int mode) {
    QFile file;
    if (!OpenTarget(file)) return;
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The heights and offsets in the drawing methods are pixels at this resolution, and another
    // value would change their size on paper: 110 pixels are about 9.3 mm.
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(60, 0, 60, 0), QPageLayout::Point);
    // This points at a local object, so both ways out of the method below clear it.
    m_writer = &writer;
    QPainter p;
    if (!p.begin(&writer)) {
        m_writer = nullptr;
        DiscardTarget(file);
        return;
    }
    // m_y is the cursor of the whole report: the drawing methods place their parts by it and move
    // it down, so the calls below depend on their order.
    m_y = 0;
    DrawHeader(p, 40);
    DrawBoardInfo(p);
    DrawBoardPictures(p);
    DrawWarningTitle(p);
    DrawWarningTableHeader(p);
    DrawWarningTable(p, true);
    if (mode == 1) {
        DrawAllItemsHeader(p);
        DrawAllItems(p);
    }
    // Ending the painter writes the rest of the PDF, so it must come before the file is closed.
    p.end();
    m_writer = nullptr;
    file.close();
}

void ZrScoringReport::DrawHeader(QPainter& p, int a) {
    const int w = W(p);
    const QPixmap logo(QStringLiteral(":/icon/img/tool_img/DFM_LOGO.png"));
    p.drawPixmap(0, 0, logo);
    const QFont small(QStringLiteral("Microsoft Yahei"), 8, 1);
    p.setFont(small);
    p.drawText(QRect(logo.width() + 60, 0, w - logo.width(), logo.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Efficient PCB manufacturing analysis software"));
    const QPixmap account(QStringLiteral(":/icon/img/tool_img/DFM_PUBLIC.png"));
    const int pw = account.width(), ph = account.height();
    // The picture is drawn 40 pixels smaller each way. Its right edge lands on the page's (w - pw
    // + 40 + pw - 40 = w), and the caption starts right below it at ph - 40.
    p.drawPixmap(QRect(w - pw + 40, 0, pw - 40, ph - 40), account);
    p.drawText(QRect(w - pw + 20, ph - 40, pw + 60, 65), Qt::AlignCenter, tr("Public number"));
    p.setFont(g_reportFont22);
    p.drawText(QRect(0, 0, w, a - 45 + ph), Qt::AlignHCenter | Qt::AlignBottom, tr("Check Report"));
    p.setFont(g_reportFont12);
    p.drawText(QRect(10, a + 5 + ph, 972, 60), Qt::AlignLeft | Qt::AlignTop, tr("Time: ") + zrpdf::TodayText());
    // The cursor stays at the top of the time line, not below it; DrawBoardInfo adds 90 to clear
    // its 60 pixels.
    m_y = a + 5 + ph;
}

void ZrScoringReport::DrawBoardInfo(QPainter& p) {
    const int third = W(p) / 3;
    const ZrViewAuditState* run = AuditRun();
    const int layers = run ? run->layerCount : 0;
    const double bw = run ? run->boardWidth : 0.0, bh = run ? run->boardHeight : 0.0;
    p.setFont(g_reportFont12);
    const int flags = Qt::AlignLeft | Qt::AlignTop;
    p.drawText(QRect(10, m_y + 90, third, 60), flags, tr("file name: ") + JobName());
    p.drawText(QRect(third + 10, m_y + 90, third, 60), flags, tr("lanner num: ") + QString::number(layers));
    p.drawText(QRect(2 * third + 10, m_y + 90, third, 60), flags,
               tr("pcb size: ") + QString::number(bw, 'f', 2) + QStringLiteral("*") + QString::number(bh, 'f', 2) +
                   QStringLiteral(" mm"));
    // The pen is set between save and restore so that it does not carry over to the table borders
    // drawn later.
    p.save();
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(0, m_y + 165, W(p), m_y + 165);
    p.restore();
    m_y += 162;
}

void ZrScoringReport::DrawBoardPictures(QPainter& p) {
    ZrWorkspace* ws = Workspace();
    const int top = m_y + 40;
    // Set before the early return, so that the parts below also start under this gap when there is
    // no workspace.
    m_y = top;
    if (!ws) return;
    // Made before the calls that change the view. It is destroyed on return, after the closing
    // SetShowImage and WorldRedraw, so the user's settings are put back last.
    const zrpdf::ViewKeeper keep(ws);
    ws->SetShowImage(true, true, true, kReportViewScale);
    ws->WorldRedraw();
    ws->ZoomHome();
    // On a page 1980 wide each picture gets 960 pixels: the first starts at 0, the second at 990,
    // and 30 stay free at the right.
    const int half = W(p) / 2 - 30;
    // Each picture is composed straight at its size in its half of the band:
    // the top one's width fits the half, and its height is the band's.
    int h = 0;
    const PictureFit frontFit = [&](const PictureSize& composed) {
        // The front picture's proportions set the height of the band: 4800 x 3000 into a half of
        // 960 gives s = 5 and h = 600. A picture so flat that h comes out as 0 gets an empty size.
        // h is captured by reference because the back picture and both target rectangles need it
        // afterwards.
        const float s = static_cast<float>(composed.width) / static_cast<float>(half);
        h = static_cast<int>(composed.height / s);
        return h > 0 ? zrpdf::SizeDrawnInto(composed, QSize(half, h)) : PictureSize();
    };
    // Reads the h that frontFit has set, so the front picture must be made first. Both sides then
    // share one band.
    const PictureFit backFit = [&](const PictureSize& composed) {
        return zrpdf::SizeDrawnInto(composed, QSize(half, h));
    };
    // Without a picture (no job or work step) the page keeps its layout and
    // goes on below the band.
    QImage front = half > 0 ? zrpdf::ImageOf(ws->getImage(true, zrpdf::kMaxPictureSide, frontFit)) : QImage();
    if (!front.isNull()) {
        // The top picture goes before the bottom one is made.
        zrpdf::DrawPicture(p, QRect(0, top, half, h), std::move(front));
        // The bottom side is mirrored, so it appears as seen with the board turned over.
        zrpdf::DrawPicture(p, QRect(half + 30, top, half, h),
                           zrpdf::ImageOf(ws->getImage(false, zrpdf::kMaxPictureSide, backFit), true));
        m_y = top + h;
    }
    ws->SetShowImage(false, true, true, kReportViewScale);
    ws->WorldRedraw();
}
