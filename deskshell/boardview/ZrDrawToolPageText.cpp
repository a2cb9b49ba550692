/*
 * Collects text, font, stroke and layout from the form into a string object for the workspace's
 * add-string operation. Nearly every change ends in the same refresh, which rewrites the whole
 * string: the operation's own one if an operation is current, otherwise the page's, which is then
 * handed over to start an operation. The page owns its string and lends it out as a plain pointer,
 * so it has to outlive the operations that use it. A grabbed stroke width goes from the string
 * back to the field.
 */
#include "deskshell/boardview/ZrDrawToolPageText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "auditcore/workspace/ZrOperations.h"
#include "auditcore/workspace/ZrString.h"
#include "deskshell/boardview/ZrDrawToolPageForm.h"

namespace {

// The path ends in a slash, so a file name can be appended directly.
QString FontsFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/"); }

}  // namespace

ZrDrawTextWidget::ZrDrawTextWidget(QWidget* parent)
    : ZrDrawToolPage(parent, true),
      m_text(std::make_unique<ZrString>(std::string(), std::string(), AcGePoint2d(0, 0), 1.0, 1.0, 0.0, true, false,
                                        ROTATION_0)) {
    BuildForm();
    LoadFontList();
    toolButton_Aperture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (QLineEdit* f : {lineEdit_text, lineEdit_width, lineEdit_heigh, lineEdit_coarse})
        connect(f, &QLineEdit::editingFinished, this, &ZrDrawTextWidget::RefreshPage);
    for (QComboBox* c : {comboBox_rotate, comboBox_Mirror, comboBox_polarity})
        connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZrDrawTextWidget::RefreshPage);
    // The font is identified by its name, so the text is watched here and not the index.
    connect(comboBox_Font, &QComboBox::currentTextChanged, this, &ZrDrawTextWidget::RefreshPage);
    connect(toolButton_Aperture, &QToolButton::clicked, this, &ZrDrawTextWidget::on_toolButton_Aperture_clicked);
}

// The workspaces this page's operations were made in are released before
// the page (the document window releases them first); none keeps the text.
ZrDrawTextWidget::~ZrDrawTextWidget() = default;

void ZrDrawTextWidget::BuildForm() {
    setWindowTitle(tr("Form"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->addWidget(pageform::Label(this, "label_3", tr("Text")), 0, 0);
    lineEdit_text = pageform::Field(this, "lineEdit_text", QString());
    grid->addWidget(lineEdit_text, 0, 1, 1, 5);

    grid->addWidget(pageform::Label(this, "label", tr("Attribut")), 1, 0);
    comboBox_polarity = pageform::Combo(this, "comboBox_polarity", {tr("Positive"), tr("Negative")});
    grid->addWidget(comboBox_polarity, 1, 1, 1, 2);
    grid->addWidget(pageform::Label(this, "label_rotate", tr("Rotate")), 1, 3);
    comboBox_rotate = pageform::Combo(this, "comboBox_rotate", {"0", "90", "180", "270"});
    grid->addWidget(comboBox_rotate, 1, 4, 1, 2);

    grid->addWidget(pageform::Label(this, "label_4", tr("Width")), 2, 0);
    lineEdit_width = pageform::Field(this, "lineEdit_width", QStringLiteral("1"));
    grid->addWidget(lineEdit_width, 2, 1);
    unit_label_3 = pageform::Label(this, "unit_label_3", QStringLiteral("mil"));
    grid->addWidget(unit_label_3, 2, 2);
    grid->addWidget(pageform::Label(this, "label_8", tr("Mirror")), 2, 3);
    comboBox_Mirror = pageform::Combo(this, "comboBox_Mirror", {tr("No"), tr("Yes")});
    grid->addWidget(comboBox_Mirror, 2, 4, 1, 2);

    grid->addWidget(pageform::Label(this, "label_5", tr("Height")), 3, 0);
    lineEdit_heigh = pageform::Field(this, "lineEdit_heigh", QStringLiteral("1"));
    grid->addWidget(lineEdit_heigh, 3, 1);
    unit_label_2 = pageform::Label(this, "unit_label_2", QStringLiteral("mil"));
    grid->addWidget(unit_label_2, 3, 2);
    grid->addWidget(pageform::Label(this, "label_9", tr("Font")), 3, 3);
    comboBox_Font = pageform::Combo(this, "comboBox_Font", {});
    grid->addWidget(comboBox_Font, 3, 4, 1, 2);

    grid->addWidget(pageform::Label(this, "label_6", tr("Size")), 4, 0);
    lineEdit_coarse = pageform::Field(this, "lineEdit_coarse", QStringLiteral("0.5"));
    grid->addWidget(lineEdit_coarse, 4, 1);
    unit_label = pageform::Label(this, "unit_label", QStringLiteral("mil"));
    grid->addWidget(unit_label, 4, 2);
    toolButton_Aperture = pageform::GrabButton(this, "toolButton_Aperture", QStringLiteral("抓取光圈"));
    grid->addWidget(toolButton_Aperture, 4, 3, 1, 3);
    grid->setRowStretch(5, 1);
}

void ZrDrawTextWidget::LoadFontList() {
    QStringList names = QDir(FontsFolder()).entryList(QDir::Files);
    // The listing decides which font comes first: sorted, not in the order
    // the file system happens to return.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Names that differ only in case are ordered by a second, exact comparison, so "Arial"
        // comes before "arial" and the order is the same on every run.
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    comboBox_Font->addItems(names);
    // The match is exact, including case. Without a font file named "simple" the first name in the
    // sorted list stays selected.
    const int simple = names.indexOf(QStringLiteral("simple"));
    if (simple >= 0) comboBox_Font->setCurrentIndex(simple);
}

// With no font in the list this is the folder's path alone.
QString ZrDrawTextWidget::FontPath() const { return FontsFolder() + comboBox_Font->currentText(); }

void ZrDrawTextWidget::RefreshPage() {
    if (!isVisible() || !GuardedWorkspace()) return;
    const RefreshScope scope(this);
    if (!scope.Entered()) return;
    // An operation in progress has its string changed in place and is not replaced. If it has no
    // main string, nothing is written.
    if (auto* op = Current<ZrAddStringOperation>()) {
        if (ZrString* text = op->getMainStringText()) FillString(text);
        return;
    }
    // The string is filled before it is handed over, so the operation starts with the form's
    // values.
    FillString(m_text.get());
    Workspace()->SetAddStringOperation(m_text.get(), false);
}

void ZrDrawTextWidget::FillString(ZrString* text) {
    // Paths are UTF-8 with "/" throughout the program.
    text->SetFontFilePath(FontPath().toStdString());
    text->text = lineEdit_text->text().toStdString();
    // The field holds the full stroke width and the string half of it: 0.5 mil is 0.0127 mm,
    // stored as 0.00635 mm.
    text->halfLineWidth = ToMM(Number(lineEdit_coarse)) * 0.5;
    text->charWidth = ToMM(Number(lineEdit_width));
    text->charHeight = ToMM(Number(lineEdit_heigh));
    text->positive = comboBox_polarity->currentIndex() == 0;
    text->mirror = comboBox_Mirror->currentIndex() != 0;
    // The combo's index is cast straight to the enum, so its items must keep the enum's order. An
    // index of -1, meaning no selection, becomes 0.
    text->rotation = static_cast<RotationAngle>(std::max(0, comboBox_rotate->currentIndex()));
}

void ZrDrawTextWidget::on_toolButton_Aperture_clicked() {
    if (!GuardedWorkspace()) return;
    ZrAddStringOperation* op = Current<ZrAddStringOperation>();
    // Unlike the refresh, a grab does not make an operation; without one the click does nothing.
    if (!op) return;
    Q_EMIT mouseChange(0);
    op->AgainSnatchSymbol();
}

void ZrDrawTextWidget::onUpdatemMouseClcked() {
    if (!GuardedWorkspace()) return;
    Q_EMIT mouseChange(1);
    ZrAddStringOperation* op = Current<ZrAddStringOperation>();
    if (!op || !op->getMainStringText()) return;
    // The text already took the grabbed stroke width; the field only shows it.
    SetQuietly(lineEdit_coarse, Format(FromMM(2 * op->getMainStringText()->halfLineWidth)));
}

// Only the fields and labels change here. The string stays in millimetres and is written again at
// the next refresh.
void ZrDrawTextWidget::ConvertUnit() {
    if (!GuardedWorkspace()) return;
    ConvertFields(unit_label, {lineEdit_coarse, lineEdit_heigh, lineEdit_width}, {unit_label, unit_label_2, unit_label_3});
}
