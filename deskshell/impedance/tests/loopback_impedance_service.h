#pragma once

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include "deskshell/testsupport/ReleaseGate.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"

// The impedance service played on 127.0.0.1 by the HTTP test server, on a
// thread of its own. Every request is kept; its "sign" is checked against
// the test key by its own MD5 over the sorted "name=value&" text and
// "key=<key>". Forward requests are answered from the closed-form IPC-2141
// formulas (microstrip for the outer structures, symmetric stripline for
// the inner ones, with the edge-coupled factor for the differential ones
// and a ground-strip factor for the coplanar ones), inverse requests by
// bisection on the same formula. Lengths are the service's micrometres.
class LoopbackImpedanceService {
public:
    enum class Mode {
        Answer,   // compute
        Delay,    // compute, but answer after the delay
        Hold,     // compute, but answer once the test lets the answers go
        NotJson,  // a reply that is no JSON object
        Refuse,   // status "2" with the refusal message
    };

    explicit LoopbackImpedanceService(const QString& signKey);

    bool Listening() const { return m_http.Listening(); }
    // The service's API host ("http://127.0.0.1:<port>"); the calculator
    // appends "/impedance".
    QString ApiHost() const { return m_http.BaseUrl(); }

    void SetMode(Mode mode, int delayMs = 0, const QString& refusal = QString());
    // The next request only: answered in `mode`, then the mode set before.
    void SetNextMode(Mode mode, int delayMs = 0);
    // The next request only: answered with these inverse values.
    void SetNextValues(const QList<double>& values);

    // The requests so far and how many of them carried a wrong sign.
    QList<QJsonObject> Requests() const;
    int BadSigns() const;
    // How many answers have been held so far; from Release on, held answers
    // go and none is held any more.
    int HeldAnswers() const { return m_held.Arrived(); }
    void Release() { m_held.Open(); }

    // The impedance the service computes for a request's numbers.
    static double Impedance(const QJsonObject& request);
    // The sign the service expects of a request with this key.
    static QString SignOf(const QJsonObject& request, const QString& key);

private:
    netkit::HttpReply Answer(const netkit::HttpRequest& request);
    QByteArray Compute(const QJsonObject& request);

    netkit::HttpTestServer m_http;
    const QString m_key;
    mutable QMutex m_mutex;
    Mode m_mode = Mode::Answer;
    int m_delayMs = 0;
    QString m_refusal;
    bool m_once = false;
    Mode m_onceMode = Mode::Answer;
    int m_onceDelayMs = 0;
    QList<double> m_nextValues;
    QList<QJsonObject> m_requests;
    int m_badSigns = 0;
    // Gone before the server: it lets a held answer go first.
    ReleaseGate m_held;
};
