/*
 * Signs a small list with a freshly made key and checks that verification accepts those exact
 * bytes and refuses each altered input. The in-memory check and the file-based one first pass on
 * the same list, signature and key, so each later refusal can be put down to the one argument that
 * was changed.
 */
#include <gtest/gtest.h>

#include "programs/updater/UpdateSignature.h"
#include "programs/updater/tests/UpdaterTestKit.h"

using namespace updater_test;

TEST(UpdateSignature, AcceptsOnlyTheExactSignedBytesUnderTheRightKey) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (Openssl().isEmpty()) GTEST_SKIP() << "openssl is not available";
    const SigningKey key(dir.path() + "/key");
    const SigningKey other(dir.path() + "/other", 1);
    ASSERT_TRUE(key.ok && other.ok) << "openssl did not make the keys";
    const QString list = dir.path() + "/updata.xml";
    const QByteArray content = ListXml({{"a", "1", Md5Hex("a"), ""}});
    ASSERT_TRUE(WriteBytes(list, content));
    ASSERT_TRUE(key.Sign(list));
    const QByteArray signature = ReadBytes(list + ".sig");
    const QByteArray publicKey = ReadBytes(key.PublicPath());

    EXPECT_TRUE(update_signature::Verify(content, signature, publicKey));
    EXPECT_TRUE(update_signature::VerifyFile(list, list + ".sig", key.PublicPath()));

    // Flipping one bit keeps the length, so this refusal cannot come from a size check; the
    // appended newline below covers a changed length.
    QByteArray changed = content;
    changed[10] = changed[10] ^ 1;
    EXPECT_FALSE(update_signature::Verify(changed, signature, publicKey));
    EXPECT_FALSE(update_signature::Verify(content + "\n", signature, publicKey));
    QByteArray badSignature = signature;
    badSignature[5] = badSignature[5] ^ 0x40;
    EXPECT_FALSE(update_signature::Verify(content, badSignature, publicKey));
    EXPECT_FALSE(update_signature::Verify(content, signature.left(signature.size() - 1), publicKey));
    EXPECT_FALSE(update_signature::Verify(content, signature, ReadBytes(other.PublicPath())));
    EXPECT_FALSE(update_signature::Verify(content, QByteArray(), publicKey));
    EXPECT_FALSE(update_signature::Verify(content, signature, QByteArray()));
    EXPECT_FALSE(update_signature::Verify(content, signature, QByteArray("not a key")));
    // A signature or key file that does not exist has to count as a refusal too.
    EXPECT_FALSE(update_signature::VerifyFile(list, list + ".missing", key.PublicPath()));
    EXPECT_FALSE(update_signature::VerifyFile(list, list + ".sig", dir.path() + "/nokey.der"));
}
