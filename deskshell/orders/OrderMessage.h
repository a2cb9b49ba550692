#pragma once

#include <QString>

#include <functional>

// The modal "Info" message of the order dialogs. Tests put a sink in place
// of the modal box, which would otherwise wait for a user.
namespace zrorders {

using MessageSink = std::function<void(const QString& text)>;

// Shows `text` in a modal message box with one OK button, or hands it to the
// sink when one is set.
void ShowOrderMessage(const QString& text);

// Replaces the modal box by `sink` (an empty sink restores the box); returns
// the previous sink.
MessageSink SetOrderMessageSink(MessageSink sink);

}  // namespace zrorders
