#pragma once

#include <memory>

#include <QDir>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include "deskshell/net/HttpTransport.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "deskshell/testsupport/netkit/TestCa.h"

// The test CA, made once per test program; its CA certificate is added to
// Qt's default TLS configuration of this process only (the system's roots
// stay untouched), so the "system roots" requesters trust the loopback
// servers that present its certificates.
class LoopbackHttp {
public:
    static LoopbackHttp& Get() {
        static LoopbackHttp instance;
        return instance;
    }
    const netkit::TestCa& Ca() const { return *m_ca; }
    bool Ok() const { return m_ca && m_ca->Ok(); }

    std::unique_ptr<netkit::HttpTestServer> Server(const QString& certificate, const QString& key) const {
        return std::make_unique<netkit::HttpTestServer>(netkit::TestCa::LoadCertificate(certificate),
                                                        netkit::TestCa::LoadKey(key));
    }
    std::unique_ptr<netkit::HttpTestServer> TrustedServer() const {
        return Server(m_ca->ServerCertificatePath(), m_ca->ServerKeyPath());
    }

private:
    LoopbackHttp() {
        // Requests go straight to 127.0.0.1, whatever proxy the environment names.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_ca = std::make_unique<netkit::TestCa>(m_dir.path() + "/ca");
        if (!m_ca->Ok()) return;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(netkit::TestCa::LoadCertificate(m_ca->CaCertificatePath()));
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<netkit::TestCa> m_ca;
};

// The idle limit of a request that the loopback server answers: one that a
// loaded machine under the sanitizers meets (TLS handshakes included).
inline constexpr int kAnsweredLimitMs = 30000;

// Shortens the transfers' idle limit for a test and puts it back.
class IdleLimitGuard {
public:
    explicit IdleLimitGuard(int ms) : m_saved(http_transport::TransferIdleLimitMs()) {
        http_transport::SetTransferIdleLimitMs(ms);
    }
    ~IdleLimitGuard() { http_transport::SetTransferIdleLimitMs(m_saved); }
    IdleLimitGuard(const IdleLimitGuard&) = delete;
    IdleLimitGuard& operator=(const IdleLimitGuard&) = delete;

private:
    int m_saved;
};

inline netkit::HttpReply AnswerWith(const QByteArray& body, int delayMs = 0) {
    netkit::HttpReply reply;
    reply.body = body;
    reply.delayMs = delayMs;
    return reply;
}

inline netkit::HttpReply Behaving(netkit::HttpReply::Behaviour behaviour) {
    netkit::HttpReply reply;
    reply.behaviour = behaviour;
    return reply;
}

// A body sent in `pieces` pieces of `pieceBytes`, one every `intervalMs`.
inline netkit::HttpReply Trickled(int pieceBytes, int pieces, int intervalMs, int delayMs = 0) {
    netkit::HttpReply reply;
    reply.behaviour = netkit::HttpReply::Behaviour::Trickle;
    reply.body = QByteArray(pieceBytes * pieces, 't');
    reply.pieceBytes = pieceBytes;
    reply.pieceIntervalMs = intervalMs;
    reply.delayMs = delayMs;
    return reply;
}
