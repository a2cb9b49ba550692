/*
 * Checks that a value survives being protected and opened again, that altered or foreign values
 * stay shut, and that the key on disk is kept private. Tests that need files work in a TempDir of
 * their own, while the last one changes the process environment and puts it back. Protect makes
 * the key file when there is none, and stores built later on the same path share it, so a test may
 * build a new store for one call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/ProtectedData.h"
#include "temp_dir.h"

using platform::ProtectedData;

namespace {

// Keeps just the nine permission bits: a regular file of mode 0100600 gives 0600.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}


}  // namespace

TEST(ProtectedData, RoundTripCreatesAPrivateKeyInAPrivateFolder) {
    TempDir dir;
    const std::string keyFile = dir.Path("keys/protect.key");
    const ProtectedData store(keyFile);
    // The length 10 keeps the NUL inside the third value, which would otherwise end after the w.
    for (const std::string& plain : {std::string(), std::string("secret"), std::string("p\xC3\xA4ss w\0rd", 10)}) {
        std::string blob, back;
        ASSERT_TRUE(store.Protect(plain, blob));
        EXPECT_EQ(blob.find("secret"), std::string::npos);
        ASSERT_TRUE(store.Unprotect(blob, back));
        EXPECT_EQ(back, plain);
    }
    EXPECT_EQ(ModeOf(keyFile), 0600u);
    EXPECT_EQ(ModeOf(dir.Path("keys")), 0700u);
    EXPECT_EQ(ReadAll(keyFile).size(), 32u);

    // Two protections of one value differ (fresh nonce) and both open.
    std::string a, b, plain;
    ASSERT_TRUE(store.Protect("same", a));
    ASSERT_TRUE(store.Protect("same", b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(ProtectedData(keyFile).Unprotect(b, plain));
    EXPECT_EQ(plain, "same");
}

TEST(ProtectedData, ValuesThatAreNotProtectedOrWereChangedDoNotOpen) {
    TempDir dir;
    const ProtectedData store(dir.Path("keys/protect.key"));
    std::string blob;
    ASSERT_TRUE(store.Protect("secret", blob));
    std::string flipped = blob;
    // Picking B for an A, and A for the rest, guarantees a change and keeps to letters that Base64
    // allows.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';

    TempDir other;
    std::string otherBlob;
    ASSERT_TRUE(ProtectedData(other.Path("k/protect.key")).Protect("secret", otherBlob));

    const std::string cases[] = {
        "plain legacy password",  // not Base64 of the format
        "WlJQMQ==",               // the magic alone
        "QUJDRDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNA==",  // long enough, wrong magic
        flipped,                  // a changed ciphertext or tag
        otherBlob,                // made under another key
        "",
    };
    for (const std::string& value : cases) {
        // A refused value must leave the caller's string as it was.
        std::string out = "untouched";
        EXPECT_FALSE(store.Unprotect(value, out)) << value;
        EXPECT_EQ(out, "untouched");
    }
}

TEST(ProtectedData, MissingOrExposedKeyFails) {
    TempDir dir;
    const std::string keyFile = dir.Path("keys/protect.key");
    std::string blob, out;
    ASSERT_TRUE(ProtectedData(keyFile).Protect("secret", blob));

    // A key that others may read is not used.
    ::chmod(keyFile.c_str(), 0644);
    EXPECT_FALSE(ProtectedData(keyFile).Unprotect(blob, out));
    EXPECT_FALSE(ProtectedData(keyFile).Protect("other", blob));
    ::chmod(keyFile.c_str(), 0600);
    // This opens only if the refused Protect above left blob alone.
    EXPECT_TRUE(ProtectedData(keyFile).Unprotect(blob, out));

    // Unprotecting never makes a key; without it nothing opens.
    std::filesystem::remove(keyFile);
    EXPECT_FALSE(ProtectedData(keyFile).Unprotect(blob, out));
    EXPECT_FALSE(std::filesystem::exists(keyFile));
}

TEST(ProtectedData, DefaultKeyFileLiesBesideTheDataFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv gave.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/tmp/somewhere/share/", 1);
    EXPECT_EQ(ProtectedData::DefaultKeyFile(), "/tmp/somewhere/share/Pellora-keys/protect.key");
    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    // A relative value is passed over for the folder under HOME.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(ProtectedData::DefaultKeyFile(), home + "/.local/share/Pellora-keys/protect.key");
    if (saved) ::setenv("XDG_DATA_HOME", keep.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
}
