/*
 * Queues damage notices for the whole process and hands them to the teller one by one from the
 * event loop. A new notice and a new teller both go through QueueFlush, which schedules Flush only
 * when a teller, a waiting text and an application object are all there. The shared state has no
 * lock, so the callers have to stay on one thread.
 */
#include "deskshell/settings/ZrDamagedFileNotice.h"

#include <QCoreApplication>
#include <QTimer>

#include "deskshell/settings/ZrJsonSalvage.h"
#include "deskshell/shell/ZrLog.h"

namespace {

struct NoticeState {
    QStringList waiting;
    DamagedFileTeller teller;
    bool flushQueued = false;
    bool telling = false;
};

NoticeState& Notice() {
    static NoticeState state;
    return state;
}

// Tells every waiting notice, one after another: a notice that comes while
// one is shown (a modal box runs the event loop) is told after it.
void Flush() {
    NoticeState& state = Notice();
    state.flushQueued = false;
    if (state.telling) return;
    state.telling = true;
    while (state.teller && !state.waiting.isEmpty()) {
        const QString text = state.waiting.takeFirst();
        // The copy keeps the callable alive while it runs, since the call may itself replace
        // state.teller.
        const DamagedFileTeller teller = state.teller;
        teller(text);
    }
    state.telling = false;
}

void QueueFlush() {
    NoticeState& state = Notice();
    if (!state.teller || state.waiting.isEmpty() || state.flushQueued || state.telling || !QCoreApplication::instance()) return;
    state.flushQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &Flush);
}

}  // namespace

bool noteDamagedFile(const QString& path, const QString& text) {
    if (!firstWordOnDamagedFile(path)) return false;
    ZrLogWarn(text);
    Notice().waiting.append(text);
    QueueFlush();
    return true;
}

void setDamagedFileTeller(DamagedFileTeller teller) {
    Notice().teller = std::move(teller);
    QueueFlush();
}

QStringList takeDamagedFileNotices() {
    QStringList taken;
    taken.swap(Notice().waiting);
    return taken;
}
