#pragma once

// The answer to the requests of a path of a loopback HTTP server, held at
// the server until the test lets it go: the test looks at the client while
// its request waits, however slowly the machine runs. Once let go, and after
// this record, the path is answered at once. A path with a scripted reply
// of its own (SetReply) is answered by that instead.

#include <QByteArray>

#include "deskshell/testsupport/ReleaseGate.h"
#include "deskshell/testsupport/netkit/HttpTestServer.h"

class HeldHttpAnswer {
public:
    HeldHttpAnswer(netkit::HttpTestServer& server, const QByteArray& path, const netkit::HttpReply& reply)
        : m_server(server), m_path(path), m_reply(reply) {
        server.SetResponder(path, [this](const netkit::HttpRequest&) {
            m_gate.Pass();
            return m_reply;
        });
    }
    // Later requests get the reply from the server's script, not from here.
    ~HeldHttpAnswer() { m_server.SetReply(m_path, m_reply); }
    HeldHttpAnswer(const HeldHttpAnswer&) = delete;
    HeldHttpAnswer& operator=(const HeldHttpAnswer&) = delete;

    // How many requests have come so far.
    int Arrived() const { return m_gate.Arrived(); }
    void Release() { m_gate.Open(); }

private:
    netkit::HttpTestServer& m_server;
    const QByteArray m_path;
    const netkit::HttpReply m_reply;
    ReleaseGate m_gate;
};
