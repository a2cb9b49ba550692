/*
 * Seals strings with AES in GCM mode and opens them again, with the key held in a private file.
 * Protect loads the key, or makes folder and file when there is none, and joins magic, nonce and
 * sealed bytes into one Base64 text. Unprotect checks that form, cuts the pieces apart at the same
 * fixed offsets and hands out the text only once the tag has verified. The key is read from disk
 * at each call, so the object holds just the path.
 */
#include "platform/ProtectedData.h"

#include "platform/Folders.h"

#include <crypto++/aes.h>
#include <crypto++/base64.h>
#include <crypto++/filters.h>
#include <crypto++/gcm.h>
#include <crypto++/osrng.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kMagic[] = "ZRP1";
// Leaves out the terminating zero of kMagic, which is not stored.
constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// Empty for a path without a slash or directly under the root; EnsurePrivateFolder then refuses
// it.
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The key folder: made with mode 0700 (its parents as usual), and refused
// when it is a link, belongs to someone else or others may enter it.
bool EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const std::string parent = ParentOf(folder);
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails S_ISDIR. The check is needed
    // because EEXIST above does not tell what kind of entry is there.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    // No group or other bits may be set: 0700 passes, 0750 leaves 050 and is refused.
    return (st.st_mode & 077) == 0;
}

// Reads exactly one key from an open descriptor of a private regular file.
bool ReadKey(int fd, std::string& key) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) != 0 || st.st_size != static_cast<off_t>(kKeySize)) return false;
    std::string bytes(kKeySize, '\0');
    std::size_t got = 0;
    // read() may deliver fewer bytes than asked, so the rest is requested until the key is whole.
    while (got < kKeySize) {
        const ssize_t n = ::read(fd, &bytes[got], kKeySize - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    key = bytes;
    return true;
}

bool WriteNewKey(const std::string& path, std::string& key) {
    // O_EXCL makes the open fail when the file exists, so a key already in use is not overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string bytes(kKeySize, '\0');
    CryptoPP::AutoSeededRandomPool rng;
    rng.GenerateBlock(reinterpret_cast<CryptoPP::byte*>(&bytes[0]), bytes.size());
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A partial key must not stay behind: ReadKey would refuse its size and O_EXCL would block a
    // new one.
    if (!ok) {
        ::unlink(path.c_str());
        return false;
    }
    key = bytes;
    return true;
}

std::string ToBase64(const std::string& bytes) {
    std::string out;
    CryptoPP::StringSource(bytes, true,
                           new CryptoPP::Base64Encoder(new CryptoPP::StringSink(out), false));
    return out;
}

std::string FromBase64(const std::string& text) {
    std::string out;
    CryptoPP::StringSource(text, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(out)));
    return out;
}

const CryptoPP::byte* Bytes(const std::string& s) {
    return reinterpret_cast<const CryptoPP::byte*>(s.data());
}

}  // namespace

ProtectedData::ProtectedData(std::string keyFile) : m_keyFile(std::move(keyFile)) {}

std::string ProtectedData::DefaultKeyFile() {
    return UserDataHome() + "/Pellora-keys/protect.key";
}

bool ProtectedData::LoadKey(std::string& key, bool create) const {
    const int fd = ::open(m_keyFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const bool ok = ReadKey(fd, key);
        ::close(fd);
        return ok;
    }
    // Only a missing file leads to a new key. Any other open error, a link for instance, fails the
    // call.
    if (!create || errno != ENOENT) return false;
    if (!EnsurePrivateFolder(ParentOf(m_keyFile))) return false;
    if (WriteNewKey(m_keyFile, key)) return true;
    // Another process may have made it in the meantime.
    return LoadKey(key, false);
}

bool ProtectedData::Protect(const std::string& plain, std::string& blob) const {
    std::string key;
    if (!LoadKey(key, true)) return false;
    // A fresh nonce for each value, because GCM loses its protection when a nonce repeats under
    // one key.
    std::string nonce(kNonceSize, '\0');
    CryptoPP::AutoSeededRandomPool rng;
    rng.GenerateBlock(reinterpret_cast<CryptoPP::byte*>(&nonce[0]), nonce.size());
    std::string sealed;
    try {
        CryptoPP::GCM<CryptoPP::AES>::Encryption enc;
        enc.SetKeyWithIV(Bytes(key), key.size(), Bytes(nonce), nonce.size());
        CryptoPP::StringSource(plain, true,
                               new CryptoPP::AuthenticatedEncryptionFilter(
                                   enc, new CryptoPP::StringSink(sealed), false, kTagSize));
    } catch (const CryptoPP::Exception&) {
        return false;
    }
    // A 3-byte plain text gives 4 + 12 + 3 + 16 = 35 bytes, hence 48 Base64 characters.
    blob = ToBase64(std::string(kMagic, kMagicSize) + nonce + sealed);
    return true;
}

bool ProtectedData::IsProtected(const std::string& blob) {
    const std::string raw = FromBase64(blob);
    return raw.size() >= kMagicSize + kNonceSize + kTagSize && raw.compare(0, kMagicSize, kMagic) == 0;
}

bool ProtectedData::Unprotect(const std::string& blob, std::string& plain) const {
    if (!IsProtected(blob)) return false;
    const std::string raw = FromBase64(blob);
    std::string key;
    // No key is created here, as a new one could not open an old value.
    if (!LoadKey(key, false)) return false;
    const std::string nonce = raw.substr(kMagicSize, kNonceSize);
    const std::string sealed = raw.substr(kMagicSize + kNonceSize);
    std::string out;
    try {
        CryptoPP::GCM<CryptoPP::AES>::Decryption dec;
        dec.SetKeyWithIV(Bytes(key), key.size(), Bytes(nonce), nonce.size());
        CryptoPP::AuthenticatedDecryptionFilter filter(
            dec, new CryptoPP::StringSink(out),
            CryptoPP::AuthenticatedDecryptionFilter::DEFAULT_FLAGS, kTagSize);
        // The source would delete a filter attached directly; the Redirector lets this one stay on
        // the stack, where its result can be asked for afterwards.
        CryptoPP::StringSource(sealed, true, new CryptoPP::Redirector(filter));
        if (!filter.GetLastResult()) return false;
    } catch (const CryptoPP::Exception&) {
        return false;
    }
    plain = out;
    return true;
}

}  // namespace platform
