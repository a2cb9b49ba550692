/*
 * Makes the notice line of a board dialog and tells whether a kept layer pointer still belongs to
 * the work step. ShowBoardNotice takes its text from NoticeText, which joins the translated
 * sentence from ChangeText with one saying whether the view was refreshed or cleared. The label is
 * made on the first notice and reused afterwards, so hiding must cope with a label that does not
 * exist yet.
 */
#include "deskshell/boardview/ZrBoardDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <algorithm>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrStep.h"
#include "deskshell/boardview/ZrWinMsg.h"

namespace {

// Returns source text only: QT_TRANSLATE_NOOP marks it for extraction, and NoticeText translates
// it later under the same context name, which has to match.
const char* ChangeText(ZrBoardChange change) {
    switch (change) {
        case ZrBoardChange::Edit: return QT_TRANSLATE_NOOP("ZrBoardDialog", "The board was edited.");
        case ZrBoardChange::Job: return QT_TRANSLATE_NOOP("ZrBoardDialog", "Another design was opened.");
        case ZrBoardChange::Layers: return QT_TRANSLATE_NOOP("ZrBoardDialog", "Layers were added or deleted.");
        case ZrBoardChange::Run:
        case ZrBoardChange::RunEnded: return QT_TRANSLATE_NOOP("ZrBoardDialog", "A DFM analysis worked on the board.");
        case ZrBoardChange::OtherDesign: break;
    }
    return QT_TRANSLATE_NOOP("ZrBoardDialog", "Another design is in front.");
}

}  // namespace

QString ZrBoardDialog::NoticeText(ZrBoardChange change, bool refreshed) {
    const QString what = QCoreApplication::translate("ZrBoardDialog", ChangeText(change));
    const QString done = refreshed
                             ? QCoreApplication::translate("ZrBoardDialog", "Shown as it is now.")
                             : QCoreApplication::translate("ZrBoardDialog", "The results were cleared.");
    return what + QLatin1Char(' ') + done;
}

bool ZrBoardDialog::WorkStepHolds(const ZrWinMsg* bridge, const ZrLayerref* layer) {
    ZrJob* job = bridge && bridge->workspace ? bridge->workspace->GetCurJob() : nullptr;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    // Without a design or a work step no layer can be held, so the answer is false and the caller
    // drops its pointer.
    if (!step || !layer) return false;
    const std::vector<ZrLayerref*> layers = step->GetAllLayerref();
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

void ZrBoardDialog::ShowBoardNotice(QWidget* dialog, ZrBoardChange change, bool refreshed, bool held) {
    // A hidden dialog that held nothing has nothing new to say; what it said
    // last stays until its next own command.
    if (!held && !dialog->isVisible()) return;
    if (!m_notice) {
        // The dialog is the parent and deletes the label with itself, so nothing is freed here.
        m_notice = new QLabel(dialog);
        m_notice->setObjectName(QStringLiteral("boardNotice"));
        m_notice->setWordWrap(true);
        if (QLayout* layout = dialog->layout()) layout->addWidget(m_notice);
    }
    m_notice->setText(NoticeText(change, refreshed));
    m_notice->show();
}

void ZrBoardDialog::HideBoardNotice() {
    if (m_notice) m_notice->hide();
}
