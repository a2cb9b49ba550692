/*
 * Shows one result as a read-only text above a scaled picture. The constructor builds the form
 * once and ShowResult refills it, so the same dialog serves one result after another; closing it
 * emits ShowAuditPreDlg when reopenPreview is set.
 */
#include "deskshell/auditwindow/ZrAuditSolSimple.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>
#include <QVBoxLayout>

ZrAuditSolSimple::ZrAuditSolSimple(QWidget* parent) : ZrDialog(parent) {
    BuildForm();
    // The picture drags the dialog as its top band does.
    label_pic->installEventFilter(this);
}

ZrAuditSolSimple::~ZrAuditSolSimple() = default;

void ZrAuditSolSimple::BuildForm() {
    setObjectName(QStringLiteral("ZrAuditSolSimple"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("ZrAuditSolSimple"));
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);
    label_tip = new QTextEdit(this);
    label_tip->setObjectName(QStringLiteral("label_tip"));
    label_tip->setReadOnly(true);
    column->addWidget(label_tip, 2);
    label_pic = new QLabel(this);
    label_pic->setObjectName(QStringLiteral("label_pic"));
    label_pic->setScaledContents(true);
    column->addWidget(label_pic, 3);
}

void ZrAuditSolSimple::ShowResult(const QString& text, const QString& picturePath, const QString& helpLink) {
    Q_UNUSED(helpLink);
    label_tip->setText(text);
    // A file that cannot be loaded gives a null pixmap, which clears the picture of the previous
    // result.
    label_pic->setPixmap(QPixmap(picturePath));
    show();
}

void ZrAuditSolSimple::closeEvent(QCloseEvent* event) {
    // The flag is not reset here, so whoever opens the dialog has to set it for each opening.
    if (reopenPreview) Q_EMIT ShowAuditPreDlg();
    event->accept();
}
