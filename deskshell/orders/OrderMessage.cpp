/*
 * Routes order messages to a replaceable sink or, without one, to a modal box; the sink is a
 * single function-local static, so a replacement affects all later calls.
 */
#include "deskshell/orders/OrderMessage.h"

#include "deskshell/shell/ZrMessageBox.h"

namespace zrorders {

namespace {
MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}
}  // namespace

void ShowOrderMessage(const QString& text) {
    if (Sink()) {
        Sink()(text);
        return;
    }
    ZrMessageBox box;
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

MessageSink SetOrderMessageSink(MessageSink sink) {
    MessageSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

}  // namespace zrorders
