#include "deskshell/boardview/ZrWinMsg.h"

#include "deskshell/tools/ZrToolWorker.h"

ZrWinMsg::ZrWinMsg(QObject* parent) : QObject(parent) {
    // Connected first, so it runs before every other receiver of the signal:
    // the tool workers that read this design's job end before anything lets
    // go of the job or its layers.
    connect(this, &ZrWinMsg::CloseAllDlg, this, [this] { ZrToolWorker::WaitForWorkspace(workspace); });
}
