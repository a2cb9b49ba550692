/*
 * Supplies helpers for producing output: asking for a file name, reporting a file that cannot be
 * written, turning a platform bitmap into an image and drawing a picture into a rectangle.
 * ViewKeeper works by scope instead: it records a workspace's display settings when created and
 * puts them back when destroyed.
 */
#include "deskshell/orders/ZrPdfOutput.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPainter>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrContext.h"
#include "deskshell/orders/OrderMessage.h"
#include "deskshell/shell/ZrBitmapImage.h"
#include "platform/Bitmap.h"

namespace zrpdf {

// Returns an empty string when the user cancels, which the caller has to test.
QString AskWithFileDialog(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

void ReportUnwritable(const QString& path) {
    zrorders::ShowOrderMessage(
        QCoreApplication::translate("ZrPdfOutput", "The file %1 cannot be written.").arg(QDir::toNativeSeparators(path)));
}

QImage ImageOf(std::unique_ptr<platform::Bitmap> bitmap, bool mirrored) {
    return ZrBitmapIntoImage(std::move(bitmap), mirrored);
}

// A picture too large for the target is first reduced with smooth filtering; a smaller one is left
// to the painter, which stretches it to the target.
void DrawPicture(QPainter& painter, const QRect& target, QImage picture) {
    if (picture.isNull() || target.isEmpty()) return;
    const PictureSize size = SizeDrawnInto({picture.width(), picture.height()}, target.size());
    if (size.width != picture.width() || size.height != picture.height())
        picture = picture.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target, picture);
}

// If either side is too large the whole target size is returned, without keeping proportions: 800
// x 300 into 400 x 400 gives 400 x 400.
PictureSize SizeDrawnInto(const PictureSize& picture, const QSize& target) {
    if (picture.width > target.width() || picture.height > target.height()) return {target.width(), target.height()};
    return picture;
}

// The workspace is held by plain pointer and must outlive the keeper; null makes both constructor
// and destructor do nothing.
ViewKeeper::ViewKeeper(ZrWorkspace* workspace) : m_workspace(workspace) {
    if (!m_workspace) return;
    m_workspace->GetShowImageParam(m_show, m_top, m_zoomable, m_scale);
    if (ZrContext* context = m_workspace->GetActiveContext()) m_view = context->GetViewMatrix();
}

ViewKeeper::~ViewKeeper() {
    if (!m_workspace) return;
    m_workspace->SetShowImage(m_show, m_top, m_zoomable, m_scale);
    // The active context is looked up again, as it may have changed or gone since construction,
    // and the matrix is restored if it is valid. The redraw comes last so that it shows the
    // restored state.
    ZrContext* context = m_workspace->GetActiveContext();
    if (context && m_view.IsValid()) context->SetViewMatrix(m_view);
    m_workspace->WorldRedraw();
}

QString TodayText() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace zrpdf
