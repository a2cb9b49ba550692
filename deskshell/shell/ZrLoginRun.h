#pragma once

#include <QString>

#include "deskshell/net/ZrNetConnect.h"

class QDialog;

// One login of the network facade on a thread of its own, so that the user
// interface stays alive while the service answers (or does not).
namespace zrloginrun {

struct Request {
    QString user;
    QString password;
    int receiveTimeoutMs = 0;  // the dispatch call's time-out for this login
};

// Runs the login and waits for it in a local event loop while `busy` is
// shown; closing `busy` (its Cancel, Escape) ends the wait and gives
// `cancelledCode`: the facade is then logged out, and a login that still
// succeeds later is undone when it returns. Otherwise the facade's result,
// with `attempts` filled.
int Run(const Request& request, QDialog& busy, ZrLoginAttempts& attempts, int cancelledCode);

// True while a cancelled login has not returned yet: no other login may
// start until it has (both would write the facade's account at once).
bool Ending();
// Waits for such a login; the application calls it as it quits.
void WaitForEnding();

}  // namespace zrloginrun
