/*
 * Checks the cipher, digest and text helpers against published vectors, the openssl command and
 * hand-made edge cases. AES is tested from the raw block calls up to the hexadecimal and Base64
 * forms, and the openssl comparisons rely on filling the text with zero bytes in the same way as
 * the code under test. Some of these functions read a service key from shared state, so tests that
 * set it hold a guard. Tests that need a missing tool or locale are reported as skipped.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceText.h"
#include "net_test_support.h"

namespace {

// Relies on the tested HexToBytes, whose own cases stand in HexAndBase64Forms.
std::string FromHex(const char* hex) {
    return HexToBytes(hex);
}

// The pointer borrows the string's storage and is valid only while that string lives unchanged.
const unsigned char* U(const std::string& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Empty text passes too, so callers check the length separately.
bool OnlyUpperHex(const std::string& text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// openssl enc over the text zero-filled to whole blocks, as hexadecimal
// digits or Base64; empty when openssl is missing or fails.
QByteArray OpensslCipher(const QStringList& mode, const std::string& text) {
    const QString openssl = FindTool(QStringLiteral("openssl"));
    if (openssl.isEmpty()) return QByteArray();
    std::string filled = text;
    // Rounds up to a multiple of 16: 17 bytes give (17 + 15) / 16 * 16 = 32, while 16 bytes stay
    // 16.
    filled.resize((text.size() + 15) / 16 * 16, '\0');
    QByteArray out;
    // The length is passed along because the filled text ends in zero bytes, at which a plain C
    // string would be cut.
    if (!RunTool(openssl, mode, QByteArray(filled.data(), static_cast<int>(filled.size())), out)) return QByteArray();
    return out;
}

// The hexadecimal digits of the key's 16 characters, as the openssl command line expects them: "P"
// is 50 and "9" is 39.
const QString kKeyHex = QStringLiteral("5039344b324d374e3342387635643668");  // "P94K2M7N3B8v5d6h"

}  // namespace

TEST(ServiceCipher, AesMatchesTheFips197Vector) {
    const std::string key = FromHex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = FromHex("00112233445566778899aabbccddeeff");
    unsigned char out[16] = {};
    // Holds the capacity of the buffer before the call and the number of bytes written after it. A
    // text of one whole block fits into 16 bytes, as no extra padding block is added.
    std::size_t length = sizeof out;
    ASSERT_EQ(AesEcbEncrypt(U(plain), plain.size(), out, &length, U(key), key.size()), 0);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(BytesToHexUpper(out, length), "69C4E0D86A7B0430D8CDB78070B4C55A");

    unsigned char back[16] = {};
    std::size_t backLength = sizeof back;
    ASSERT_EQ(AesEcbDecrypt(out, length, back, &backLength, U(key), key.size()), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), backLength), plain);
}

// Separates the two kinds of failure: -1 for a missing or zero argument, -2 when the cipher itself
// cannot work with what it got.
TEST(ServiceCipher, PrimitivesReportMissingArgumentsAndCipherErrors) {
    const std::string key = "P94K2M7N3B8v5d6h";
    const std::string text = "seventeen bytes!!";
    unsigned char out[64] = {};
    struct Case {
        const char* what;
        const unsigned char* in;
        std::size_t inLength;
        std::size_t capacity;
        const unsigned char* key;
        std::size_t keyLength;
        int expected;
    };
    // The text of 17 bytes needs two blocks, so 16 bytes of output are too few and 64 are enough.
    // A key length of 0 counts as missing, whereas 15 is a key of the wrong size.
    const Case cases[] = {
        {"no input", nullptr, 17, 64, U(key), 16, -1},         {"zero length", U(text), 0, 64, U(key), 16, -1},
        {"no key", U(text), 17, 64, nullptr, 16, -1},          {"zero key length", U(text), 17, 64, U(key), 0, -1},
        {"zero capacity", U(text), 17, 0, U(key), 16, -1},     {"key of 15 bytes", U(text), 17, 64, U(key), 15, -2},
        {"output too small", U(text), 17, 16, U(key), 16, -2}, {"ok", U(text), 17, 64, U(key), 16, 0},
    };
    for (const Case& c : cases) {
        std::size_t length = c.capacity;
        EXPECT_EQ(AesEcbEncrypt(c.in, c.inLength, out, &length, c.key, c.keyLength), c.expected) << c.what;
        // The first call may have changed the length, so the capacity is set again before the CBC
        // call.
        length = c.capacity;
        const std::string iv = key;
        EXPECT_EQ(AesCbcEncrypt(c.in, c.inLength, out, &length, c.key, c.keyLength, U(iv), 16), c.expected) << c.what;
    }
    std::size_t length = sizeof out;
    EXPECT_EQ(AesEcbEncrypt(U(text), 17, out, &length, U(key), 16), 0);
    EXPECT_EQ(length, 32u);
    std::size_t plainLength = sizeof out;
    unsigned char plain[64];
    // Enciphering fills up a started block, but deciphering takes whole blocks only: 17 is not a
    // multiple of 16.
    EXPECT_EQ(AesEcbDecrypt(out, 17, plain, &plainLength, U(key), 16), -2) << "not whole blocks";
    length = sizeof out;
    EXPECT_EQ(AesCbcEncrypt(U(text), 17, out, &length, U(key), 16, nullptr, 16), -1) << "no vector";
}

// Each started block gives 32 digits. A text of exactly 16 bytes stays at 32, where PKCS#7 padding
// would add a block and give 64.
TEST(ServiceCipher, EcbHexLengthFollowsTheStartedBlocks) {
    const std::string key = "P94K2M7N3B8v5d6h";
    const struct {
        std::size_t length;
        std::size_t digits;
    } cases[] = {{1, 32}, {15, 32}, {16, 32}, {17, 64}, {32, 64}, {33, 96}};
    for (const auto& c : cases) {
        const std::string hex = AesEcbEncryptHex(std::string(c.length, 'x'), key);
        EXPECT_EQ(hex.size(), c.digits) << c.length;
        EXPECT_TRUE(OnlyUpperHex(hex)) << hex;
    }
    EXPECT_EQ(AesEcbEncryptHex("", key), "");
    // The hexadecimal form has no error code, so a key of the wrong length shows up as empty text,
    // the same as for empty input.
    EXPECT_EQ(AesEcbEncryptHex("text", "short key"), "");
}

TEST(ServiceCipher, DecipheringGivesTheTextBack) {
    const std::string key = "P94K2M7N3B8v5d6h";
    // The lengths cover a started block, exactly one block and several blocks, plus text of more
    // than one byte per character. The zero bytes used as filling must be gone again after
    // deciphering.
    for (const std::string text : {"a", "exactly 16 bytes", "a text longer than two blocks of sixteen", "中文密码"})
        EXPECT_EQ(AesEcbDecryptHex(AesEcbEncryptHex(text, key), key), text);
    // An odd final digit is ignored; a byte count that is not whole blocks
    // gives empty text.
    const std::string hex = AesEcbEncryptHex("abc", key);
    // "abc" gives 32 digits. The 33rd has no partner and must not spoil the block before it.
    EXPECT_EQ(AesEcbDecryptHex(hex + "F", key), "abc");
    // 30 digits are 15 bytes, one short of a block.
    EXPECT_EQ(AesEcbDecryptHex(hex.substr(0, 30), key), "");

    ServiceStateGuard guard;
    EXPECT_EQ(DecodeSrcData(EncodeSrcData(QStringLiteral("用户 user"))), QStringLiteral("用户 user"));
    EXPECT_EQ(EncodeSrcData(QString()), QString());
    // Text that does not decode to whole blocks gives an empty string, so a caller cannot tell it
    // from encoded empty text.
    EXPECT_EQ(DecodeSrcData(QStringLiteral("xyz")), QString());
    // The encoding follows the service key.
    const QString before = EncodeSrcData(QStringLiteral("abc"));
    // Changes the shared state, which is why the guard above is created first.
    ServiceStateGuard::State().SetServiceKey("0123456789abcdef");
    EXPECT_NE(EncodeSrcData(QStringLiteral("abc")), before);
}

TEST(ServiceCipher, EcbHexEqualsTheOpensslCommand) {
    if (FindTool(QStringLiteral("openssl")).isEmpty()) GTEST_SKIP() << "openssl is not installed";
    // Stops openssl from adding its own padding, which would lengthen every result by up to a
    // block and never match the zero filling.
    const QStringList mode = {QStringLiteral("enc"), QStringLiteral("-aes-128-ecb"), QStringLiteral("-K"), kKeyHex,
                              QStringLiteral("-nopad")};
    for (const std::string text : {"1700000000abcdefghijklmnop", "exactly 16 bytes", "x", "密码 with 中文"}) {
        const QByteArray expected = OpensslCipher(mode, text).toHex().toUpper();
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(AesEcbEncryptHex(text, "P94K2M7N3B8v5d6h"), expected.toStdString()) << text;
    }
}

TEST(ServiceCipher, CbcBase64EqualsTheOpensslCommand) {
    if (FindTool(QStringLiteral("openssl")).isEmpty()) GTEST_SKIP() << "openssl is not installed";
    ServiceStateGuard guard;
    ServiceStateGuard::State().SetServiceKey("P94K2M7N3B8v5d6h");
    // The vector is the key itself, so equal texts under one key always give equal output.
    const QStringList mode = {QStringLiteral("enc"),   QStringLiteral("-aes-128-cbc"),
                              QStringLiteral("-K"),    kKeyHex,
                              QStringLiteral("-iv"),   kKeyHex,
                              QStringLiteral("-nopad")};
    const std::string batch = R"({"optrecord":[{"boardthick":0,"firstlogin":0,"impecalculation":0,"impeexport":0}]})";
    for (const std::string& text : {std::string("sixteen byte txt"), std::string("a"), batch}) {
        const QByteArray expected = OpensslCipher(mode, text).toBase64();
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(AesCbcEncryptBase64(text), expected.toStdString()) << text;
    }
    EXPECT_EQ(AesCbcEncryptBase64(""), "");
}

// HexToBytes never fails: a character that is no digit counts as 0, and a missing last digit does
// too. So "abc" becomes AB C0, and "zz1g" becomes 00 10.
TEST(ServiceCipher, HexAndBase64Forms) {
    EXPECT_EQ(HexToBytes("0a0B"), std::string("\x0A\x0B"));
    EXPECT_EQ(HexToBytes("abc"), std::string("\xAB\xC0"));
    // The length is given because the expected text begins with a zero byte.
    EXPECT_EQ(HexToBytes("zz1g"), std::string("\x00\x10", 2));
    EXPECT_EQ(HexToBytes(""), "");
    const unsigned char bytes[] = {0x00, 0xFF};
    EXPECT_EQ(BytesToHexUpper(bytes, 2), "00FF");
    EXPECT_EQ(BytesToHexUpper(bytes, 0), "");

    // 60 bytes give 60 / 3 * 4 = 80 characters. That is longer than the 64 after which OpenSSL's
    // line-oriented encoder breaks the line, so a stray line end would show.
    const std::string sixty(60, '\x5A');
    const std::string encoded = Base64Encode(sixty.data(), sixty.size());
    EXPECT_EQ(encoded.size(), 80u);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(Base64Encode("", 0), "");
    // RFC 4648 test vectors.
    const struct {
        const char* in;
        const char* out;
    } vectors[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) EXPECT_EQ(Base64Encode(v.in, std::strlen(v.in)), v.out);
}

TEST(ServiceCipher, Md5OfTextsAndFiles) {
    // RFC 1321 test suite.
    const struct {
        const char* text;
        const char* digest;
    } vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : vectors) EXPECT_EQ(StringMd5Hex(v.text), v.digest) << v.text;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Carries a known text through the failing calls to show that a failure leaves the output
    // alone.
    QString digest = QStringLiteral("unchanged");
    EXPECT_FALSE(FileMd5Hex(dir.filePath(QStringLiteral("missing.bin")), digest));
    EXPECT_EQ(digest, QStringLiteral("unchanged"));
    EXPECT_FALSE(FileMd5Hex(dir.path(), digest)) << "a folder is no file";
    EXPECT_EQ(digest, QStringLiteral("unchanged"));

    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    // The temporary QFile closes at the end of the statement and leaves a file of 0 bytes. Its
    // digest is the one of the empty text above.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_TRUE(FileMd5Hex(empty, digest));
    EXPECT_EQ(digest, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));

    // Several 4096-byte chunks and a remainder.
    std::string content;
    // 10000 bytes are two chunks of 4096 and a rest of 1808. The pattern repeats after 251 bytes,
    // which does not divide 4096, so a chunk that is repeated or out of order changes the digest.
    for (int i = 0; i < 10000; ++i) content.push_back(static_cast<char>(i * 7 % 251));
    const QString file = dir.filePath(QStringLiteral("中文 name.bin"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content.data(), static_cast<qint64>(content.size()));
    // Writes the buffered bytes to disk before the file is opened again for hashing.
    out.close();
    EXPECT_TRUE(FileMd5Hex(file, digest));
    EXPECT_EQ(digest.toStdString(), StringMd5Hex(content));
}

TEST(ServiceText, ConversionsKeepEveryCharacter) {
    const QString text = QStringLiteral("Größe 板厚 😀");
    EXPECT_EQ(AnsiStringToQString(QStringToAnsi(text)), text);
    // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    const std::string utf8 =
        "Gr\xC3\xB6\xC3\x9F"
        "e \xE6\x9D\xBF\xE5\x8E\x9A \xF0\x9F\x98\x80";
    EXPECT_EQ(QStringToAnsi(text), utf8);
    EXPECT_EQ(AnsiToUtf8(utf8), utf8);
    const std::wstring wide = AnsiToWide(utf8);
    // Five letters, a blank, two characters, a blank and the emoji make 10. This needs a wchar_t
    // of 32 bits; with 16 bits the emoji would take two.
    EXPECT_EQ(wide.size(), 10u) << "code points, the emoji as one";
    EXPECT_EQ(WideToAnsi(wide), utf8);
    EXPECT_EQ(WideToUtf8(wide), utf8);
    // Malformed UTF-8 becomes U+FFFD; the UTF-8 reading stops at a zero byte.
    EXPECT_EQ(AnsiToUtf8("a\xFF"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
    // The explicit length keeps the zero byte and what follows it in the argument. Built from the
    // bare literal, the string would already end after "ab".
    EXPECT_EQ(Utf8ToAnsi(std::string("ab\0cd", 5)), "ab");
}

TEST(ServiceText, NumbersIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string saved = previous ? previous : "C";
    // German writes a decimal comma, so a conversion that follows the locale would give "1234,57"
    // here.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(DoubleToText(1234.567), "1234.57");
    EXPECT_EQ(DoubleToText(-0.125), "-0.12") << "exact binary value, ties to even as printf";
    EXPECT_EQ(DoubleToText(12), "12.00");
    EXPECT_EQ(FixedToText(0.1, 4), "0.1000");
    EXPECT_EQ(FixedToText(35, 4), "35.0000");
    EXPECT_EQ(IntToText(-42), "-42");
    EXPECT_EQ(IntToText(2147483647), "2147483647");
    // Restored before the skip below, which returns from the test and would leave the German
    // locale set for later tests.
    std::setlocale(LC_ALL, saved.c_str());
    if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not installed; checked in the C locale only";
}

// A "/" takes precedence over a backslash: "C:\a/b\c.txt" is cut at the "/", although a backslash
// comes later. The folder keeps its separator, and a path with no separator gives two empty
// strings and not a file name.
TEST(ServiceText, SplitPathAtTheLastSeparator) {
    const struct {
        const wchar_t* path;
        const wchar_t* file;
        const wchar_t* folder;
    } cases[] = {
        {L"C:/a/b.txt", L"b.txt", L"C:/a/"},
        {L"C:\\a\\b.txt", L"b.txt", L"C:\\a\\"},
        {L"C:\\a/b\\c.txt", L"b\\c.txt", L"C:\\a/"},
        {L"/a/", L"", L"/a/"},
        {L"b.txt", L"", L""},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        // Both outputs start filled, so the empty results above show that they are really
        // overwritten.
        std::wstring file = L"old";
        std::wstring folder = L"old";
        SplitPath(c.path, file, folder);
        EXPECT_EQ(file, c.file) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
    }
}
