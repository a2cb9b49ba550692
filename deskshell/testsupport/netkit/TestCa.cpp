/*
 * Builds a small set of test certificates by running the openssl command in one folder. The
 * constructor makes each authority before the servers it signs, because signing reads the
 * authority's .pem and .key from that folder. The first failing step ends the chain and leaves a
 * text in m_error, which is what Ok() tests. The two loaders read the resulting PEM files back as
 * Qt objects.
 */
#include "deskshell/testsupport/netkit/TestCa.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace netkit {

namespace {

// -nodes leaves the key files without a passphrase, so LoadKey can read them without one.
const QStringList kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

// A file that cannot be opened gives empty bytes, from which the loaders make a null certificate
// or key.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QString TestCa::OpensslProgram() {
    return QStandardPaths::findExecutable("openssl");
}

TestCa::TestCa(const QString& folder) : m_folder(QDir(folder).absolutePath()) {
    if (OpensslProgram().isEmpty()) {
        m_error = "openssl is not installed";
        return;
    }
    if (!QDir().mkpath(m_folder)) {
        m_error = "cannot create " + m_folder;
        return;
    }
    const bool made = MakeCa("ca", "/CN=Pellora Test CA") &&
                      MakeServer("server", "ca", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost") &&
                      MakeServer("wronghost", "ca", "/CN=wrong.host.test", "DNS:wrong.host.test") &&
                      MakeCa("otherca", "/CN=Unrelated Test CA") &&
                      MakeServer("otherserver", "otherca", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost");
    // MakeServer sets no text when its extension file cannot be opened; without this fallback Ok()
    // would report success.
    if (!made && m_error.isEmpty()) m_error = "openssl failed";
}

bool TestCa::Run(const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(m_folder);
    // openssl writes its complaints to stderr; merging the channels puts them into m_error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(OpensslProgram(), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = "openssl " + arguments.join(' ') + ": " + QString::fromUtf8(process.readAll());
        return false;
    }
    return true;
}

bool TestCa::MakeCa(const QString& name, const QString& subject) {
    return Run(QStringList{"req", "-x509"} + kEcKey +
               QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-days", "3", "-sha256", "-subj", subject,
                           "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                           "keyUsage=critical,keyCertSign,cRLSign"});
}

bool TestCa::MakeServer(const QString& name, const QString& ca, const QString& subject, const QString& altNames) {
    QFile extensions(m_folder + "/" + name + ".ext");
    if (!extensions.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    extensions.write(("subjectAltName=" + altNames +
                      "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyAgreement\n"
                      "extendedKeyUsage=serverAuth\n")
                         .toUtf8());
    // Closing flushes the text to disk before openssl reads the file.
    extensions.close();
    return Run(QStringList{"req"} + kEcKey +
               QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", subject}) &&
           Run({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
                "-out", name + ".pem", "-days", "3", "-sha256", "-extfile", name + ".ext"});
}

QSslCertificate TestCa::LoadCertificate(const QString& path) {
    return QSslCertificate(ReadAll(path), QSsl::Pem);
}

QSslKey TestCa::LoadKey(const QString& path) {
    // The algorithm must match the EC keys that kEcKey asks for, or the key comes out null.
    return QSslKey(ReadAll(path), QSsl::Ec, QSsl::Pem);
}

}  // namespace netkit
