/*
 * Checks the generated certificates twice: first by loading them and comparing names, then by real
 * HTTPS requests to test servers that use them. The suite shares one set of certificates, because
 * making them runs openssl several times. Each request trusts exactly one authority, so a
 * handshake succeeds or fails because of the certificates made here and not because of the roots
 * installed on the machine.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QUrl>

#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "deskshell/testsupport/netkit/TestCa.h"
#include "deskshell/testsupport/netkit/tests/netkit_test_support.h"

using netkit::HttpTestServer;
using netkit::TestCa;

namespace {

// One CA for the whole program, made in a temporary folder of the build tree
// and removed at the end.
class TestCaTest : public ::testing::Test {
protected:
    // Runs once before the first test, even without openssl; the failure then stays in the TestCa
    // object and SetUp decides what to do with it. The "ca" subfolder does not exist yet and is
    // made by TestCa.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<QTemporaryDir>();
        s_ca = std::make_unique<TestCa>(s_folder->path() + "/ca");
    }
    static void TearDownTestSuite() {
        // The TestCa goes before the folder its paths point into; destroying the QTemporaryDir
        // deletes the files.
        s_ca.reset();
        s_folder.reset();
    }
    void SetUp() override {
        // A missing openssl skips the test, while an openssl that is present but fails is an
        // error. Ending SetUp either way keeps the test body from running.
        if (TestCa::OpensslProgram().isEmpty()) GTEST_SKIP() << "openssl is not installed";
        ASSERT_TRUE(s_ca->Ok()) << s_ca->Error().toStdString();
    }

    static std::unique_ptr<QTemporaryDir> s_folder;
    static std::unique_ptr<TestCa> s_ca;
};

std::unique_ptr<QTemporaryDir> TestCaTest::s_folder;
std::unique_ptr<TestCa> TestCaTest::s_ca;

// Requests /secure from the server with `trusted` as the sole authority. The host goes into the
// URL and is therefore the name the certificate is checked against.
Fetched FetchTrusting(const HttpTestServer& server, const QString& host, const QSslCertificate& trusted) {
    QNetworkRequest request(QUrl("https://" + host + ":" + QString::number(server.Port()) + "/secure"));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the list of authorities instead of adding to it, so the system's roots play no
    // part.
    configuration.setCaCertificates({trusted});
    request.setSslConfiguration(configuration);
    return Fetch(request);
}

// One handshake can report several errors, so the whole list is searched for the kind asked for.
bool HasError(const Fetched& fetched, QSslError::SslError kind) {
    for (const QSslError& error : fetched.sslErrors) {
        if (error.error() == kind) return true;
    }
    return false;
}

}  // namespace

TEST_F(TestCaTest, CertificatesChainToTheirAuthorities) {
    const QSslCertificate ca = TestCa::LoadCertificate(s_ca->CaCertificatePath());
    const QSslCertificate server = TestCa::LoadCertificate(s_ca->ServerCertificatePath());
    const QSslCertificate other = TestCa::LoadCertificate(s_ca->OtherCaCertificatePath());
    ASSERT_FALSE(ca.isNull());
    ASSERT_FALSE(server.isNull());
    EXPECT_FALSE(TestCa::LoadKey(s_ca->ServerKeyPath()).isNull());
    EXPECT_FALSE(TestCa::LoadKey(s_ca->WrongHostKeyPath()).isNull());
    // The system's roots do not know these authorities (only a client that
    // adds them trusts the servers, see below).
    EXPECT_FALSE(QSslCertificate::verify({server, ca}).isEmpty());
    // Comparing issuer and subject names shows who a certificate claims signed it; the signature
    // itself is put to the test by the handshakes in the next test.
    EXPECT_EQ(server.issuerInfo(QSslCertificate::CommonName), ca.subjectInfo(QSslCertificate::CommonName));
    EXPECT_EQ(TestCa::LoadCertificate(s_ca->WrongHostCertificatePath()).issuerInfo(QSslCertificate::CommonName),
              ca.subjectInfo(QSslCertificate::CommonName));
    EXPECT_EQ(TestCa::LoadCertificate(s_ca->OtherServerCertificatePath()).issuerInfo(QSslCertificate::CommonName),
              other.subjectInfo(QSslCertificate::CommonName));
    // Were both authorities named alike, the issuer comparisons above could not tell them apart.
    EXPECT_NE(ca.subjectInfo(QSslCertificate::CommonName), other.subjectInfo(QSslCertificate::CommonName));
    EXPECT_NE(ca.digest(), other.digest());
    const auto names = server.subjectAlternativeNames();
    EXPECT_TRUE(names.values(QSsl::IpAddressEntry).contains("127.0.0.1"));
    EXPECT_TRUE(names.values(QSsl::DnsEntry).contains("localhost"));
}

// Starts from the one combination that must work, then changes one thing at a time: the trusted
// authority, the host name in the certificate, and the authority that signed it.
TEST_F(TestCaTest, HttpsServerIsTrustedOnlyWithItsAuthorityAndName) {
    const QSslCertificate ca = TestCa::LoadCertificate(s_ca->CaCertificatePath());
    const QSslCertificate otherCa = TestCa::LoadCertificate(s_ca->OtherCaCertificatePath());
    HttpTestServer good(TestCa::LoadCertificate(s_ca->ServerCertificatePath()), TestCa::LoadKey(s_ca->ServerKeyPath()));
    netkit::HttpReply reply;
    reply.body = "secret page";
    good.SetDefaultReply(reply);
    ASSERT_TRUE(good.Listening());
    EXPECT_TRUE(good.BaseUrl().startsWith("https://127.0.0.1:"));

    const Fetched trusted = FetchTrusting(good, "127.0.0.1", ca);
    EXPECT_EQ(trusted.error, QNetworkReply::NoError);
    EXPECT_EQ(trusted.body, "secret page");
    ASSERT_EQ(good.Requests().size(), 1);
    EXPECT_TRUE(good.Requests().at(0).tls);

    // Same server and same host as before; only the trusted authority differs, so the failure
    // comes from that.
    const Fetched untrusted = FetchTrusting(good, "127.0.0.1", otherCa);
    EXPECT_EQ(untrusted.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_FALSE(untrusted.sslErrors.isEmpty());

    HttpTestServer wrongHost(TestCa::LoadCertificate(s_ca->WrongHostCertificatePath()),
                             TestCa::LoadKey(s_ca->WrongHostKeyPath()));
    const Fetched mismatch = FetchTrusting(wrongHost, "127.0.0.1", ca);
    EXPECT_EQ(mismatch.error, QNetworkReply::SslHandshakeFailedError);
    // This certificate is signed by the trusted authority, so the name is what is wrong with it.
    EXPECT_TRUE(HasError(mismatch, QSslError::HostNameMismatch));

    HttpTestServer otherServer(TestCa::LoadCertificate(s_ca->OtherServerCertificatePath()),
                               TestCa::LoadKey(s_ca->OtherServerKeyPath()));
    const Fetched foreign = FetchTrusting(otherServer, "127.0.0.1", ca);
    EXPECT_EQ(foreign.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_FALSE(HasError(foreign, QSslError::HostNameMismatch));
    // A failed handshake must stop the client before it sends its request. The first server is
    // left out of the sum because it has already recorded the trusted one.
    EXPECT_EQ(wrongHost.Requests().size() + otherServer.Requests().size(), 0);
}
