#include "deskshell/boardview/ZrWinMsg.h"

ZrWinMsg::ZrWinMsg(QObject* parent) : QObject(parent) {}
