/*
 * Answers HTTP requests to /impedance in place of the real service. Answer runs on the server's
 * thread: it records the parsed body, checks the sign, picks the mode and builds the reply.
 * Compute serves a forward request straight from Impedance, and an inverse one by letting Bisect
 * vary one length in a copy of the request until Impedance meets the target. The test's thread
 * sets modes and reads results meanwhile, so that state is shared under m_mutex. One-shot settings
 * must be in place before the request they are meant for.
 */
#include "loopback_impedance_service.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Number(const QJsonObject& request, const char* name)
{
    // Request sizes travel as JSON strings; a missing field or a bare JSON number reads as 0 here.
    return request.value(QLatin1String(name)).toString().toDouble();
}

// The structure codes 1 to 8: outer/inner single, outer/inner diff, outer
// and inner coplanar single and diff.
bool InnerCode(int code) { return code == 2 || code == 4 || code == 7 || code == 8; }
bool DiffCode(int code) { return code == 3 || code == 4 || code == 6 || code == 8; }
bool CoplanarCode(int code) { return code >= 5 && code <= 8; }

QByteArray Reply(const QString& status, const QString& message, const QJsonObject& data)
{
    QJsonObject root;
    root[QStringLiteral("status")] = status;
    root[QStringLiteral("msg")] = message;
    root[QStringLiteral("data")] = data;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// x in [lo, hi] with f(x) = target for a monotone f, or NaN when the
// target lies outside f's range there.
double Bisect(const std::function<double(double)>& f, double target, double lo, double hi)
{
    double flo = f(lo) - target;
    const double fhi = f(hi) - target;
    // Both ends on the same side of the target leave no crossing to close in on.
    if (std::isnan(flo) || std::isnan(fhi) || flo * fhi > 0) return std::nan("");
    // From a span of 20000 about 45 halvings reach 1e-9; the cap of 200 only bounds the loop.
    for (int i = 0; i < 200 && hi - lo > 1e-9; ++i) {
        const double mid = (lo + hi) / 2;
        const double fmid = f(mid) - target;
        // Comparing with the low end's sign serves falling curves (impedance over W1) and rising
        // ones (over S1) alike.
        if ((fmid < 0) == (flo < 0)) {
            lo = mid;
            flo = fmid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) / 2;
}

QString Fixed(double value) { return QString::number(value, 'f', 4); }

}  // namespace

LoopbackImpedanceService::LoopbackImpedanceService(const QString& signKey) : m_key(signKey)
{
    // Registered in the constructor body, when the members Answer uses have been built.
    m_http.SetResponder("/impedance", [this](const netkit::HttpRequest& request) { return Answer(request); });
}

void LoopbackImpedanceService::SetMode(Mode mode, int delayMs, const QString& refusal)
{
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
    m_delayMs = delayMs;
    m_refusal = refusal;
}

void LoopbackImpedanceService::SetNextMode(Mode mode, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    // Refuse as a one-shot mode sends the refusal text of the last SetMode, as none is passed
    // here.
    m_once = true;
    m_onceMode = mode;
    m_onceDelayMs = delayMs;
}

void LoopbackImpedanceService::SetNextValues(const QList<double>& values)
{
    QMutexLocker lock(&m_mutex);
    m_nextValues = values;
}

QList<QJsonObject> LoopbackImpedanceService::Requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int LoopbackImpedanceService::BadSigns() const
{
    QMutexLocker lock(&m_mutex);
    return m_badSigns;
}

QString LoopbackImpedanceService::SignOf(const QJsonObject& request, const QString& key)
{
    QStringList names = request.keys();
    // Orders by UTF-8 bytes, so capitals come first: W1 "100" and calcutype 1 with key K give
    // "W1=100&calcutype=1&key=K".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    QByteArray text;
    for (const QString& name : names) {
        if (name == QLatin1String("sign")) continue;
        const QJsonValue value = request.value(name);
        const QString shown = value.isString() ? value.toString() : QString::number(value.toVariant().toLongLong());
        text += (name + "=" + shown + "&").toUtf8();
    }
    text += ("key=" + key).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

double LoopbackImpedanceService::Impedance(const QJsonObject& r)
{
    const int code = r.value(QStringLiteral("calcutype")).toInt();
    const double w = Number(r, "W1");
    const double t = Number(r, "T1");
    const double h = Number(r, "H1");
    const double er = Number(r, "Er1");
    const double effective = 0.8 * w + t;
    // Keeps the divisions and logarithms below away from zero and negative sizes; the NaN becomes
    // a status "2" reply in Compute.
    if (effective <= 0 || h <= 0 || er <= 0) return std::nan("");
    double z = 0;
    double coupling = 1;
    if (InnerCode(code)) {
        const double b = h + Number(r, "H2") + t;
        z = 60.0 / std::sqrt(er) * std::log(4.0 * b / (0.67 * kPi * effective));
        if (DiffCode(code)) coupling = 2.0 * (1.0 - 0.347 * std::exp(-2.9 * Number(r, "S1") / b));
    } else {
        // With W1 100, T1 35, H1 100 and Er1 4.2, effective is 115 and z is 87 / 2.369 * ln(5.2),
        // about 60.6.
        z = 87.0 / std::sqrt(er + 1.41) * std::log(5.98 * h / effective);
        // The pair's factor runs from 1.04 at S1 = 0 towards 2, two uncoupled lines, as the gap
        // grows.
        if (DiffCode(code)) coupling = 2.0 * (1.0 - 0.48 * std::exp(-0.96 * Number(r, "S1") / h));
    }
    if (CoplanarCode(code)) coupling *= 1.0 - 0.2 * std::exp(-Number(r, "D1") / h);
    return z * coupling;
}

QByteArray LoopbackImpedanceService::Compute(const QJsonObject& request)
{
    const int target = request.value(QStringLiteral("incerse")).toInt();
    QJsonObject data;
    if (target == 0) {
        const double z = Impedance(request);
        if (std::isnan(z)) return Reply(QStringLiteral("2"), QStringLiteral("geometry out of range"), data);
        data[QStringLiteral("impedance")] = Fixed(z);
        return Reply(QStringLiteral("0"), QStringLiteral("ok"), data);
    }
    // If the structure code ignores the solved length, the curve is flat and a target off its
    // value ends in "no solution".
    const char* solved = target == 1 ? "W1" : target == 3 ? "S1" : target == 4 ? "D1" : nullptr;
    if (!solved) return Reply(QStringLiteral("2"), QStringLiteral("unsupported inverse target"), data);
    const double wanted = Number(request, "impedance");
    const auto at = [&request, solved](double x) {
        QJsonObject trial = request;
        // Trials go through the same four-decimal text as the reply, so a forward request with the
        // returned value computes the same impedance.
        trial[QLatin1String(solved)] = Fixed(x);
        return Impedance(trial);
    };
    const double x = Bisect(at, wanted, 1.0, 20000.0);
    if (std::isnan(x)) return Reply(QStringLiteral("2"), QStringLiteral("no solution"), data);
    QJsonArray values{Fixed(x)};
    // W1 comes back with W2 at the request's own etch difference.
    if (target == 1) values.append(Fixed(x - (Number(request, "W1") - Number(request, "W2"))));
    data[QStringLiteral("incersevalue")] = values;
    data[QStringLiteral("impedance")] = Fixed(wanted);
    return Reply(QStringLiteral("0"), QStringLiteral("ok"), data);
}

netkit::HttpReply LoopbackImpedanceService::Answer(const netkit::HttpRequest& request)
{
    // A body that is no JSON object becomes an empty object: still recorded, then counted as
    // wrongly signed.
    const QJsonObject object = QJsonDocument::fromJson(request.body).object();
    QMutexLocker lock(&m_mutex);
    m_requests.append(object);
    const bool signedRight = object.value(QStringLiteral("sign")).toString() == SignOf(object, m_key);
    if (!signedRight) ++m_badSigns;
    Mode mode = m_mode;
    int delay = m_delayMs;
    // The one-shot mode and values are used up even by a request that is then turned down for its
    // sign.
    if (m_once) {
        m_once = false;
        mode = m_onceMode;
        delay = m_onceDelayMs;
    }
    const QList<double> values = m_nextValues;
    m_nextValues.clear();
    const QString refusal = m_refusal;
    // Released before the reply is built, above all before the wait in Hold mode; otherwise the
    // test's thread would block in Requests or SetMode while an answer is held.
    lock.unlock();

    netkit::HttpReply reply;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (!signedRight) {
        reply.body = Reply(QStringLiteral("3"), QStringLiteral("sign error"), QJsonObject());
    } else if (mode == Mode::NotJson) {
        reply.body = "<html>busy</html>";
    } else if (mode == Mode::Refuse) {
        reply.body = Reply(QStringLiteral("2"), refusal, QJsonObject());
    } else if (!values.isEmpty()) {
        QJsonArray list;
        for (double v : values) list.append(Fixed(v));
        QJsonObject data;
        data[QStringLiteral("incersevalue")] = list;
        reply.body = Reply(QStringLiteral("0"), QStringLiteral("ok"), data);
    } else {
        reply.body = Compute(object);
    }
    if (mode == Mode::Delay) reply.delayMs = delay;
    if (mode == Mode::Hold) m_held.Pass();
    return reply;
}
