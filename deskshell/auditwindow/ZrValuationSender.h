#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include "deskshell/auditwindow/ZrNetOrderRecords.h"
#include "deskshell/net/ServiceRecords.h"

// The answer to one order valuation: the service's code (0 success), the
// reply and the service's message.
struct ZrValuationReply {
    int code = -1;
    ZrNetOrderValuationResult result;
    QString message;
};
Q_DECLARE_METATYPE(ZrValuationReply)

// Values the board away from the user interface's thread. Ask() starts a
// pause of DelayMs (300 ms); every further Ask() within it starts the pause
// again, so a burst of edits sends one request. When the pause ends, Due is
// emitted: its receiver fills the form on the user interface's thread and
// hands it to Send(), which sends it on a worker thread. Only the reply to
// the latest send is reported (Replied); a reply that a later send has
// superseded is dropped.
class ZrValuationSender : public QObject {
    Q_OBJECT
public:
    explicit ZrValuationSender(QObject* parent = nullptr);
    // Waits for the requests still on their way (each ends within the
    // client's receive time-out); their replies are dropped.
    ~ZrValuationSender() override;
    ZrValuationSender(const ZrValuationSender&) = delete;
    ZrValuationSender& operator=(const ZrValuationSender&) = delete;

    static constexpr int kDelayMs = 300;
    void SetDelayMs(int ms);

    void Ask();
    // Sends the service record of `form`; the reply of the latest send is
    // reported.
    void Send(const OrderInfoData& order, const ZrNetOrderInfoData& form);
    // No reply will be reported for what was asked or sent so far.
    void Cancel();
    // A pause is running or the latest send awaits its reply.
    bool Busy() const;

Q_SIGNALS:
    void Due();
    void Replied(const ZrValuationReply& reply);

private:
    void OnReply(quint64 serial, const ZrValuationReply& reply);

    QTimer m_pause;
    QThreadPool m_pool;
    quint64 m_serial = 0;
    bool m_awaiting = false;
};
