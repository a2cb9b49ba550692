// The update prompt of the audit window: a newer version that the service
// announced at login is offered once no busy dialog is up, and the updater
// "Update" of the program folder is started; the manual update check.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include "deskshell/auditwindow/ZrAuditPreview.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/ZRCheckUpdateState.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrMessageBox.h"
#include "deskshell/shell/ZrTutorial.h"
#include "deskshell/shell/zrUpdateTips.h"

namespace {

// How long a postponed prompt waits before it looks again.
constexpr int kRetryMs = 10000;
// Longer numbers than this are no version parts.
constexpr int kMaxPartDigits = 18;

// The parts of a dotted numeric version ("2.10.3"); false for anything
// else (empty parts, signs, letters).
bool VersionParts(const QString& text, QVector<qulonglong>& parts) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    for (const QString& piece : trimmed.split(QLatin1Char('.'))) {
        if (piece.isEmpty() || piece.size() > kMaxPartDigits) return false;
        for (const QChar c : piece)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        parts.append(piece.toULongLong());
    }
    return true;
}

int AskYesNo(QWidget* parent, const QString& text, bool withNo) {
    ZrMessageBox box(parent);
    box.addButton(QMessageBox::Yes);
    if (withNo) box.addButton(QMessageBox::No);
    box.setText(text);
    return box.exec();
}

}  // namespace

bool ZrAuditWidget::IsNewerVersion(const QString& offered, const QString& own) {
    QVector<qulonglong> a;
    QVector<qulonglong> b;
    if (!VersionParts(offered, a) || !VersionParts(own, b)) return false;
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qulonglong x = i < a.size() ? a[i] : 0;
        const qulonglong y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

QString ZrAuditWidget::ProxyParameterText(const ZrProxyInfo& proxy) {
    const QString host = proxy.host.trimmed();
    if (!proxy.enable || host.isEmpty()) return QString();
    return QStringLiteral("proxy=%1:%2").arg(host).arg(proxy.port);
}

void ZrAuditWidget::QuitApplication() { QCoreApplication::quit(); }

bool ZrAuditWidget::BusyDialogVisible() const {
    return (preview && preview->isVisible()) || (loadProgress && loadProgress->isVisible()) ||
           (tutorial && tutorial->isVisible());
}

bool ZrAuditWidget::StartProgramUpdater(const QString& parameters) {
    // A failed start is told in a message box by StartUpdater.
    return StartUpdater(winMsg ? winMsg->appDir : QCoreApplication::applicationDirPath(), this, parameters);
}

bool ZrAuditWidget::PromptForUpdate() {
    const ZrNetConnect* net = ZrNetConnect::GetInstance();
    QString notes;
    for (const QString& line : net->GetTipContents()) notes += line + QLatin1Char('\n');
    const bool forced = net->GetTipStatus() == 1;
    QPointer<ZrAuditWidget> self(this);
    QPointer<zrUpdateTips> tips = new zrUpdateTips(this);
    if (forced)
        tips->SetNoButtonVisible(false);
    else
        tips->SetText(tr("Update Yes or No !"));
    tips->setContentText(notes);
    updatePromptOpen = true;
    const int answer = tips->exec();
    // The window may have gone while the prompt ran, and the prompt with it.
    if (!self) return false;
    updatePromptOpen = false;
    delete tips.data();
    return forced || answer == QDialog::Accepted;
}

void ZrAuditWidget::OnProcessUpdateMsg() {
    updateStarted = false;
    // One prompt at a time: the retry tick or another caller may come while
    // the user still reads it.
    if (updatePromptOpen) return;
    ZrNetConnect* net = ZrNetConnect::GetInstance();
    // Only a newer version is offered; an older or unreadable one is not.
    if (!IsNewerVersion(net->GetTipAppVersion(), ZrApp::GetInstance()->GetVersion())) return;
    if (BusyDialogVisible()) {
        if (!updateTimer) {
            updateTimer = new QTimer(this);
            connect(updateTimer, &QTimer::timeout, this, &ZrAuditWidget::OnProcessUpdateMsg);
            updateTimer->start(kRetryMs);
            updateTimerStarted = true;
        }
        return;
    }
    if (updateTimerStarted) {
        updateTimer->stop();
        updateTimer->deleteLater();
        updateTimer = nullptr;
        updateTimerStarted = false;
    }
    if (!PromptForUpdate()) return;
    ZrProxyInfo proxy;
    net->GetProxyParameters(proxy);
    // The application quits only once the updater runs.
    if (!StartProgramUpdater(ProxyParameterText(proxy))) return;
    updateStarted = true;
    if (quitApplication) quitApplication();
}

void ZrAuditWidget::OnStartUpdate() {
    OnProcessUpdateMsg();
    if (!updateStarted) ZrNetConnect::GetInstance()->FileDown(QString());
}

void ZrAuditWidget::CheckUpdata() {
    ZRCheckUpdateState checker(this);
    if (winMsg) checker.SetProgramDir(winMsg->appDir);
    if (!checker.CheckUpdate()) {
        AskYesNo(this, tr("No Update !"), false);
        return;
    }
    if (AskYesNo(this, tr("Update Yes or No !"), true) != QMessageBox::Yes) return;
    if (StartProgramUpdater(QString())) Q_EMIT closeAppSignals();
}

void ZrAuditWidget::OnSendUpdateMsg(int) {
    if (AskYesNo(this, tr("Update Yes or No !"), false) != QMessageBox::Yes) return;
    if (StartProgramUpdater(QString())) Q_EMIT closeAppSignals();
}
