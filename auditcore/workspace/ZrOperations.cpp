/*
 * Sends the status messages of the interactive tools: a drawing or stamp-hole tool shows its
 * prompt as soon as it is given its message window, and Release clears the status text when a tool
 * is replaced.
 */
#include "auditcore/workspace/ZrOperations.h"

#include "auditcore/workspace/ZrMessages.h"
#include "platform/MessageTarget.h"
#include "platform/ViewHost.h"

namespace {
const wchar_t* const kEscPrompt = L"按ESC结束";
const wchar_t* const kStampHolePrompt = L"鼠标移动到需要添加邮票孔的位置，点击添加邮票孔";
}  // namespace

void ZrRectOperationBase::Release() {
    platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kClearStatus));
}

void ZrMeasureOperation::Release() {
    platform::SendTo(displayWnd, platform::Message::Plain(zrmsg::kClearStatus));
    // The chooser stays null until SetMeasureTypeWnd supplies one.
    if (measureTypeWnd) measureTypeWnd->hide();
}

void ZrDrawOperationBase::SetDisplayWnd(platform::MessageTarget* w) {
    displayWnd = w;
    platform::SendTo(w, platform::Message::Text(zrmsg::kStatusText, kEscPrompt));
}

void ZrAddStampHoleOperation::SetDisplayWnd(platform::MessageTarget* w) {
    displayWnd = w;
    platform::SendTo(w, platform::Message::Text(zrmsg::kStatusText, kStampHolePrompt));
}

void ZrAddStampHoleOperation::Release() {
    // An empty text replaces the prompt under the same message code.
    platform::SendTo(displayWnd, platform::Message::Text(zrmsg::kStatusText, L""));
}
