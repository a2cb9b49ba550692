/*
 * Makes a P-256 certificate authority and a server certificate signed by it, and writes both with
 * their keys as PEM files into one folder. If one of the four files is missing, the whole set is
 * made anew, because a server certificate can only be verified with the authority that signed it.
 * Each certificate is filled in, given its issuer and its extensions, and signed last, since a
 * later change would break the signature.
 */
#include "programs/service/ServiceTls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace service_tls {

namespace {

// In days: the authority lasts about ten years and so outlives the server certificate, which ends
// after about two and a quarter.
constexpr long kCaDays = 3650;
constexpr long kServerDays = 825;

// These deleters let the early returns below release OpenSSL's objects.
struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct CertFree { void operator()(X509* cert) const { X509_free(cert); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string CaKeyPath(const std::string& folder) { return folder + "/ca.key"; }

// The context names issuer and subject because some values are worked out from them: "hash" from
// the subject's key, "keyid:always" from the issuer's key identifier. X509_add_ext stores a copy,
// so the extension made here is freed whether or not it was added.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for `key` with the common name, valid from now for `days`,
// not yet signed; issuer = subject until the caller sets another.
Cert NewCertificate(EVP_PKEY* key, const char* commonName, long days) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // Random serials keep certificates apart when the set is made again under the same issuer
    // name. ASN.1 integers are signed, so a first byte of 0xFF is cut to 0x7F.
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;  // a positive serial number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Versions count from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(cert.get(), 2);
    // Starting an hour back lets a client whose clock runs a little behind accept a new
    // certificate at once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // Counted in seconds from now: 825 days are 71,280,000.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Pellora local service"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    return cert;
}

// Writes with the given mode from the start (a key is never readable by
// others, not even for a moment).
bool WritePem(const std::string& path, mode_t mode, const std::function<int(FILE*)>& write) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    FILE* file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        return false;
    }
    const bool written = write(file) == 1;
    // fclose comes first so that it runs even after a failed write; it also reports errors that
    // appear only when the buffer is flushed.
    return std::fclose(file) == 0 && written;
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
    return WritePem(path, 0600, [key](FILE* f) {
        return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

bool WriteCert(const std::string& path, X509* cert) {
    return WritePem(path, 0644, [cert](FILE* f) { return PEM_write_X509(f, cert); });
}

bool MakeAll(const std::string& folder) {
    Key caKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) return false;
    Cert ca = NewCertificate(caKey.get(), "Pellora local service CA", kCaDays);
    // pathlen:0 lets this authority sign end certificates but no further authorities. Its key
    // identifier must be in place before the server certificate is extended, as "keyid:always"
    // takes it from here and fails without it.
    if (!ca || !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
        return false;
    }
    Cert server = NewCertificate(serverKey.get(), "127.0.0.1", kServerDays);
    if (!server) return false;
    // Replaces the server's own name as issuer; it must equal the authority's subject, or clients
    // cannot build the chain.
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    if (!AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyAgreement") ||
        !AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
        return false;
    }
    // The keys first, the certificates last: a half-made set is made again.
    return WriteKey(CaKeyPath(folder), caKey.get()) && WriteKey(ServerKeyPath(folder), serverKey.get()) &&
           WriteCert(ServerCertificatePath(folder), server.get()) && WriteCert(CaCertificatePath(folder), ca.get());
}

}  // namespace

std::string CaCertificatePath(const std::string& folder) { return folder + "/ca.pem"; }
std::string ServerCertificatePath(const std::string& folder) { return folder + "/server.pem"; }
std::string ServerKeyPath(const std::string& folder) { return folder + "/server.key"; }

bool EnsureCertificates(const std::string& folder, std::string& error) {
    // Only existence is tested, so a damaged file has to be removed before the set is made again.
    if (Exists(CaCertificatePath(folder)) && Exists(CaKeyPath(folder)) && Exists(ServerCertificatePath(folder)) &&
        Exists(ServerKeyPath(folder))) {
        return true;
    }
    if (MakeAll(folder)) return true;
    error = "could not make the certificates in " + folder;
    return false;
}

}  // namespace service_tls
