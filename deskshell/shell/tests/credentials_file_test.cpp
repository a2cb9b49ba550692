/*
 * Checks how a login record is written to and read from one small file holding a list of six
 * strings. Tests either call Save or put hand-made bytes in place, then read them back through
 * Load, DecodeList or Decode, and in one test also through a separate Python decoder. The file
 * sits in a temporary folder, but the key that seals the password comes from the default key file,
 * which the tests share.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "deskshell/shell/ZrCredentialsFile.h"
#include "platform/ProtectedData.h"

namespace {

const char* const kCredMac = "0A1B2C3D4E5F";
const char* const kCredPython = "/usr/bin/python3";

// A string list written by Qt's own stream operator, as the older program
// wrote "mm".
QByteArray QtStringList(const QStringList& list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixes the byte layout that other tests cut apart by offset: a 32-bit count, then for each
    // string a 32-bit length in bytes and its UTF-16 data.
    out.setVersion(QDataStream::Qt_5_5);
    out << list;
    return bytes;
}

QString B64(const QString& text)
{
    // For example "1" becomes "MQ==", the form in which the account and the flag are stored.
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QByteArray U32Of(quint32 v)
{
    QByteArray b;
    // QDataStream is big-endian by default, so 6 becomes 00 00 00 06 and can stand in for the
    // count or a length of the list stream.
    QDataStream out(&b, QIODevice::WriteOnly);
    out << v;
    return b;
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder that
// is removed afterwards.
class CredentialsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Mm() const { return m_dir.path() + QStringLiteral("/mm"); }
    void WriteMm(const QByteArray& bytes) const
    {
        // WriteOnly truncates, so a shorter case leaves no tail of the previous one. The file
        // closes when the function returns, which flushes the bytes before Load opens it by path.
        QFile file(Mm());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray ReadMm() const
    {
        QFile file(Mm());
        // A missing file and an empty one both come back as no bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Runs the independent decoder; its JSON output, or a failure.
    ::testing::AssertionResult Decoder(const QString& secret, QJsonObject& out) const
    {
        QProcess codec;
        codec.start(QString::fromLatin1(kCredPython),
                    {QString::fromUtf8(PELLORA_SOURCE_DIR) + QStringLiteral("/deskshell/shell/tests/credentials_codec.py"),
                     QStringLiteral("decode"), Mm(), secret});
        // False here also covers an interpreter that could not be started, not just one that ran
        // past the minute.
        if (!codec.waitForFinished(60000)) return ::testing::AssertionFailure() << "the decoder did not finish";
        if (codec.exitStatus() != QProcess::NormalExit || codec.exitCode() != 0)
            return ::testing::AssertionFailure() << codec.readAllStandardError().toStdString();
        // Output that is not a JSON object turns into an empty one, so it shows up in the caller's
        // comparisons and not as a failure here.
        out = QJsonDocument::fromJson(codec.readAllStandardOutput()).object();
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir m_dir;
};

TEST_F(CredentialsFile, SavedFileHasSixElementsAndNoPlainPassword)
{
    // The accented letter takes two bytes in UTF-8, so the 10 characters become 11 bytes and a
    // round trip that assumed Latin-1 would be noticed.
    const QString secret = QStringLiteral("s3cr\u00e9t-Pw!");
    ASSERT_TRUE(zrcredentials::Save(Mm(), kCredMac, {QStringLiteral("carol@example.com"), secret, true}));
    const QStringList list = zrcredentials::DecodeList(ReadMm());
    ASSERT_EQ(list.size(), 6);
    // Places in the list are fixed: a 16-character first element, the machine's address, account,
    // password, flag and a 12-character last element.
    EXPECT_EQ(list.at(0).size(), 16);
    EXPECT_EQ(list.at(5).size(), 12);
    EXPECT_EQ(list.at(1), QLatin1String(kCredMac));
    EXPECT_NE(list.at(3), secret);
    // Base64 is how an older file holds the password and hides nothing, so the element must not
    // decode to the secret either.
    EXPECT_NE(QString::fromUtf8(QByteArray::fromBase64(list.at(3).toLatin1())), secret);
    EXPECT_FALSE(ReadMm().contains(secret.toUtf8()));
    EXPECT_EQ(QFileInfo(Mm()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // The cross-check depends on a system interpreter; where there is none, the remaining checks
    // still run.
    if (QFileInfo(QString::fromLatin1(kCredPython)).isExecutable()) {
        QJsonObject decoded;
        ASSERT_TRUE(Decoder(secret, decoded));
        EXPECT_EQ(decoded.value("account").toString(), QStringLiteral("carol@example.com"));
        EXPECT_EQ(decoded.value("flag").toString(), QStringLiteral("1"));
        EXPECT_EQ(decoded.value("elements").toArray().at(1).toString(), QLatin1String(kCredMac));
    }

    ZrCredentials read;
    ASSERT_TRUE(zrcredentials::Load(Mm(), kCredMac, read));
    EXPECT_EQ(read.account, QStringLiteral("carol@example.com"));
    EXPECT_EQ(read.password, secret);
    EXPECT_TRUE(read.autoLogin);
}

TEST_F(CredentialsFile, NotRememberedPasswordIsStoredEmpty)
{
    ASSERT_TRUE(zrcredentials::Save(Mm(), kCredMac, {QStringLiteral("dave"), QString(), true}));
    const QStringList list = zrcredentials::DecodeList(ReadMm());
    ASSERT_EQ(list.size(), 6);
    // The element stays in place though empty, because the reader requires exactly six.
    EXPECT_TRUE(list.at(3).isEmpty());
    // The automatic login flag is kept independently of whether a password was stored.
    EXPECT_EQ(list.at(4), B64(QStringLiteral("1")));
    ZrCredentials read;
    ASSERT_TRUE(zrcredentials::Load(Mm(), kCredMac, read));
    EXPECT_TRUE(read.password.isEmpty());
    EXPECT_TRUE(read.autoLogin);
}

TEST_F(CredentialsFile, FileOfAnotherMachineIsIgnoredWhole)
{
    ASSERT_TRUE(zrcredentials::Save(Mm(), QStringLiteral("FFEEDDCCBBAA"), {QStringLiteral("erin"), QStringLiteral("pw"), true}));
    // Filled beforehand so that the checks prove Load clears the record when the address does not
    // match, instead of merely leaving it alone.
    ZrCredentials read{QStringLiteral("left"), QStringLiteral("over"), true};
    EXPECT_FALSE(zrcredentials::Load(Mm(), kCredMac, read));
    EXPECT_TRUE(read.account.isEmpty());
    EXPECT_TRUE(read.password.isEmpty());
    EXPECT_FALSE(read.autoLogin);
}

TEST_F(CredentialsFile, LegacyPlainPasswordIsReadAndRewrittenProtected)
{
    // The older form has the address as plain text and the account, password and flag in Base64.
    // The outer strings have 16 and 12 characters, like those Save writes.
    const QStringList legacy{QStringLiteral("Older marker 001"), QString::fromLatin1(kCredMac), B64(QStringLiteral("frank")),
                             B64(QStringLiteral("old-pass")), B64(QStringLiteral("1")), QStringLiteral("Older end 01")};
    WriteMm(QtStringList(legacy));
    ZrCredentials read;
    // Load also changes the file here: having read a plain password, it writes the list back with
    // that password sealed.
    ASSERT_TRUE(zrcredentials::Load(Mm(), kCredMac, read));
    EXPECT_EQ(read.password, QStringLiteral("old-pass"));
    EXPECT_EQ(read.account, QStringLiteral("frank"));

    const QStringList rewritten = zrcredentials::DecodeList(ReadMm());
    ASSERT_EQ(rewritten.size(), 6);
    EXPECT_NE(rewritten.at(3), B64(QStringLiteral("old-pass")));
    std::string plain;
    const platform::ProtectedData protection(platform::ProtectedData::DefaultKeyFile());
    // Opening the element with the default key file shows that it was really sealed and not just
    // altered.
    ASSERT_TRUE(protection.Unprotect(rewritten.at(3).toStdString(), plain));
    EXPECT_EQ(plain, "old-pass");
}

// A sealed password whose key file is gone reads as no password (automatic
// login then has nothing to send), never as a plain one; the account stays.
TEST_F(CredentialsFile, SealedPasswordWithoutItsKeyIsNoPassword)
{
    ASSERT_TRUE(zrcredentials::Save(Mm(), kCredMac, {QStringLiteral("gina"), QStringLiteral("sealed-pw"), true}));
    const std::string keyFile = platform::ProtectedData::DefaultKeyFile();
    // Removal succeeds only if the key file exists once Save has returned, so this also checks
    // that precondition.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(keyFile)));
    ZrCredentials read;
    ASSERT_TRUE(zrcredentials::Load(Mm(), kCredMac, read));
    EXPECT_EQ(read.account, QStringLiteral("gina"));
    EXPECT_TRUE(read.password.isEmpty()) << read.password.toStdString();
    // Starts true so that the check below passes only if Decode itself sets it to false. A sealed
    // password that cannot be opened must not be taken for the older plain form.
    bool legacy = true;
    ASSERT_TRUE(zrcredentials::Decode(ReadMm(), kCredMac, read, legacy));
    EXPECT_FALSE(legacy);
    EXPECT_TRUE(read.password.isEmpty());
}

TEST_F(CredentialsFile, DamagedFilesGiveEmptyCredentials)
{
    const QStringList six{QStringLiteral("m"), QString::fromLatin1(kCredMac), B64(QStringLiteral("a")), QString(),
                          B64(QStringLiteral("1")), QStringLiteral("e")};
    const QByteArray whole = QtStringList(six);
    QStringList five = six;
    five.removeLast();
    QStringList seven = six;
    seven.append(QStringLiteral("x"));
    // Dropping the four count bytes leaves one bare element: a 4-byte length and 24 bytes of text.
    const QByteArray macElement = QtStringList({QString::fromLatin1(kCredMac)}).mid(4);
    // Each entry breaks one rule. 0x7fffffff is the largest signed 32-bit count and 0x80000000
    // turns negative when read as signed. The length 0x7ffffff0 is followed by just 8 bytes, and a
    // length of 3 cannot hold two-byte characters.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"huge count", U32Of(0x7fffffffu) + whole.mid(4)},
        {"negative count", U32Of(0x80000000u) + whole.mid(4)},
        {"string longer than the file", U32Of(6) + U32Of(0x7ffffff0u) + QByteArray(8, 'a')},
        {"odd string length", U32Of(6) + U32Of(3) + QByteArray("abc") + macElement},
        {"five elements", QtStringList(five)},
        {"seven elements", QtStringList(seven)},
        {"not a stream", QByteArray("plain text, not a string list")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteMm(c.bytes);
        ZrCredentials read;
        EXPECT_FALSE(zrcredentials::Load(Mm(), kCredMac, read));
        EXPECT_TRUE(read.account.isEmpty());
        EXPECT_FALSE(read.autoLogin);
    }
    // Tries every shorter prefix of the 72-byte list, from 0 to 71 bytes, so even one missing byte
    // at the end must be refused.
    for (int cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteMm(whole.left(cut));
        ZrCredentials read;
        EXPECT_FALSE(zrcredentials::Load(Mm(), kCredMac, read));
        EXPECT_TRUE(read.account.isEmpty());
    }
    // The undamaged list must load, which shows that the refusals above came from the damage.
    WriteMm(whole);
    ZrCredentials read;
    EXPECT_TRUE(zrcredentials::Load(Mm(), kCredMac, read));
    EXPECT_EQ(read.account, QStringLiteral("a"));
}

}  // namespace
