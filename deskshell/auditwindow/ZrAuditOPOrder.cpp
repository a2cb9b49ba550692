// The result and order panel's order placement: the order form with the
// board's design files, the order placed through the service, and then the
// order's job offered in a new tab (when the service prepared one on the
// configured job server) or the order page opened.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditwindow/OrderFormRules.h"
#include "deskshell/auditwindow/ZrAuditOP.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/orders/OrderMessage.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrRecentlyFile.h"

namespace {

// The PCB order site of the user's settings: the shop's home page, and the
// only host whose pages an order opens.
QString OrderSite() {
    return ZrBasicSettings(ZrNetConnect::GetInstance()->GetAppDataPath()).GetWebSites().pcbOrder.trimmed();
}

// The job's name as one folder name: letters, digits, "-", "_" and "."
// kept, anything else "_".
QString FolderName(const QString& name) {
    QString safe;
    for (const QChar c : name) safe += c.isLetterOrNumber() || c == '-' || c == '_' || c == '.' ? c : QChar('_');
    return safe.isEmpty() || safe.startsWith('.') ? QStringLiteral("design") : safe;
}

}  // namespace

QString ZrAuditOP::OrderDesignPath() const {
    ZrGLWidget* view = CurrentView();
    const ZrJob* job = view ? view->winMsg->workspace->GetCurJob() : nullptr;
    if (!job || job->GetLayers().empty()) return QString();
    const ZrJobFileInfo info = ZrRecentlyFile::GetInstance()->GetJobFileInfo(view->winMsg->workspace->getFileId());
    if (!info.valid) return QString();
    // A converted design: its Gerber folder.
    if (info.converted && !info.convertedPaths.isEmpty()) return info.convertedPaths.front();
    if (info.urls.isEmpty()) return info.path;
    // The files opened one by one: copied into a folder of their own, which
    // the upload packs whole.
    const QString cache = ZrNetConnect::GetInstance()->GetCachePath();
    if (cache.isEmpty()) return QString();
    const QString folder = cache + QStringLiteral("/OrderDesign/") + FolderName(QString::fromWCharArray(job->GetJobName()));
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) return QString();
    for (const QUrl& url : info.urls) {
        const QFileInfo file(url.toLocalFile());
        if (file.isFile() && !QFile::copy(file.filePath(), folder + QLatin1Char('/') + file.fileName())) return QString();
    }
    return folder;
}

void ZrAuditOP::onOrderOkBtnclicked() {
    if (!winMsg || !winMsg->login) {
        const QString home = OrderSite();
        if (!home.isEmpty()) QDesktopServices::openUrl(QUrl(home));
        return;
    }
    const ZrJob* job = winMsg->workspace ? winMsg->workspace->GetCurJob() : nullptr;
    if (!job || job->GetLayers().empty()) winMsg->pathText.clear();
    ZrNetOrderInfoData form;
    form.union_type = QStringLiteral("1");
    // The order carries the board's design files: the service prepares the
    // order's job from them.
    form.pcb_file_path = OrderDesignPath();
    FillOrderInfo(&form);
    QString address;
    QString target;
    QString message;
    const int code = ZrNetConnect::GetInstance()->GetOrderMake(form, address, target, message);
    if (code != 0) {
        zrorders::ShowOrderMessage(message);
        return;
    }
    if (OfferOrderJob(address, target)) return;
    if (!OpenOrderPage(address))
        zrorders::ShowOrderMessage(message.isEmpty() ? orderform::PanelText("The order page cannot be opened.")
                                                     : message);
}

bool ZrAuditOP::OfferOrderJob(const QString& address, const QString& order) {
    if (order.isEmpty() || ZrAuditWidget::WebJobParameter(address, ZrAuditWidget::WebJobServer()).isEmpty())
        return false;
    ZrMessageBox box(this);
    box.setText(orderform::PanelText("Order %1 is placed. Open its job in a new tab?").arg(order));
    box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes) Q_EMIT OrderJobOpen(orderform::PanelText("Order %1").arg(order), address);
    return true;
}

bool ZrAuditOP::OpenOrderPage(const QString& address) const {
    // Only a secure page of the configured order site is opened: the address
    // comes from the service's reply.
    const QUrl page(address, QUrl::StrictMode);
    const QString site = QUrl(OrderSite()).host();
    if (!page.isValid() || page.scheme() != QLatin1String("https") || site.isEmpty() ||
        page.host().compare(site, Qt::CaseInsensitive) != 0 || !page.userInfo().isEmpty())
        return false;
    return QDesktopServices::openUrl(page);
}
