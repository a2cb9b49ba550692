#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace netkit {

// A certificate authority made at test time with the openssl command, in a
// folder of the build tree (no key is ever part of the sources): the CA,
// a server certificate for 127.0.0.1 and localhost signed by it, one for the
// wrong host name "wrong.host.test" signed by it, and a second, unrelated CA
// with a server certificate for 127.0.0.1 of its own. Keys are P-256.
class TestCa {
public:
    // Makes everything in `folder` (created when missing). Ok() tells whether
    // it worked; Error() says why not (openssl missing or failing).
    explicit TestCa(const QString& folder);

    bool Ok() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }

    QString CaCertificatePath() const { return m_folder + "/ca.pem"; }
    QString ServerCertificatePath() const { return m_folder + "/server.pem"; }
    QString ServerKeyPath() const { return m_folder + "/server.key"; }
    QString WrongHostCertificatePath() const { return m_folder + "/wronghost.pem"; }
    QString WrongHostKeyPath() const { return m_folder + "/wronghost.key"; }
    QString OtherCaCertificatePath() const { return m_folder + "/otherca.pem"; }
    QString OtherServerCertificatePath() const { return m_folder + "/otherserver.pem"; }
    QString OtherServerKeyPath() const { return m_folder + "/otherserver.key"; }

    static QSslCertificate LoadCertificate(const QString& path);
    static QSslKey LoadKey(const QString& path);

    // The openssl program, or "" when it is not installed.
    static QString OpensslProgram();

private:
    bool Run(const QStringList& arguments);
    bool MakeCa(const QString& name, const QString& subject);
    bool MakeServer(const QString& name, const QString& ca, const QString& subject, const QString& altNames);

    QString m_folder;
    QString m_error;
};

}  // namespace netkit
