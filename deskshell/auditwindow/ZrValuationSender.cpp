#include "deskshell/auditwindow/ZrValuationSender.h"

#include <QMetaObject>

#include "deskshell/net/ZrNetConnect.h"

namespace {
// Requests that may wait for the service at once; a slow service never
// holds the next valuation back behind the previous ones.
constexpr int kWorkers = 4;
}  // namespace

ZrValuationSender::ZrValuationSender(QObject* parent) : QObject(parent) {
    qRegisterMetaType<ZrValuationReply>("ZrValuationReply");
    m_pause.setSingleShot(true);
    m_pause.setInterval(kDelayMs);
    m_pool.setMaxThreadCount(kWorkers);
    connect(&m_pause, &QTimer::timeout, this, &ZrValuationSender::Due);
}

ZrValuationSender::~ZrValuationSender() {
    m_pause.stop();
    m_pool.waitForDone();
}

void ZrValuationSender::SetDelayMs(int ms) { m_pause.setInterval(ms < 0 ? 0 : ms); }

void ZrValuationSender::Ask() { m_pause.start(); }

void ZrValuationSender::Send(const OrderInfoData& order, const ZrNetOrderInfoData& form) {
    const quint64 serial = ++m_serial;
    m_awaiting = true;
    m_pool.start([this, serial, order, form] {
        ZrValuationReply reply;
        reply.code = ZrNetConnect::SendValuation(order, form, reply.result, reply.message);
        // The destructor waits for this worker, so the object is alive here;
        // a queued call to an object deleted later is discarded by Qt.
        QMetaObject::invokeMethod(
            this, [this, serial, reply] { OnReply(serial, reply); }, Qt::QueuedConnection);
    });
}

void ZrValuationSender::Cancel() {
    m_pause.stop();
    ++m_serial;
    m_awaiting = false;
}

bool ZrValuationSender::Busy() const { return m_pause.isActive() || m_awaiting; }

void ZrValuationSender::OnReply(quint64 serial, const ZrValuationReply& reply) {
    if (serial != m_serial) return;
    m_awaiting = false;
    Q_EMIT Replied(reply);
}
