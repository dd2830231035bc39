/*
 * Pins down the stored form of enciphered text and the behaviour of the helpers built on it. A
 * ciphertext starts with a readable version byte and flags byte; the scrambled rest holds a random
 * byte, an optional checksum or hash, and the payload, which may be compressed. CTextCipher works
 * with the key given to it and keeps the last error between calls, so the order of checks on one
 * object matters. The free functions share two process-wide keys: encryptText uses the primary
 * one, and decryptText accepts the fallback as well.
 */
#include <gtest/gtest.h>

#include "CipherKeys.h"
#include "TestSupport.h"
#include "TextCipher.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>

namespace text_cipher_test {

namespace {

// Differs from both built-in keys, so decryptText must fail on text made with it unless a test
// installs it first.
constexpr quint64 kOtherKey = 0x0123456789ABCDEFULL;

// Holds each byte value once, zero included, so code that stopped at a terminator would lose data.
QByteArray binaryBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

// Enciphers `payload` as it is and then marks it compressed: how a stored text
// could carry a compressed form we did not make.
QByteArray markedCompressed(const QByteArray &payload)
{
    CTextCipher cipher(cipherkeys::textPrimaryKey());
    cipher.setCompressionMode(CTextCipher::CompressionNever);
    QByteArray c = cipher.encrypt(payload);
    // Bit 0 of the flags byte marks compression, so 2 (checksum) becomes 3. The checksum covers
    // the payload and not the flags, so it still matches and decrypt goes on to unpack the
    // payload.
    c[1] = char(c.at(1) | 1);
    return c;
}

// The keys are read when the guard is constructed, so it must exist before setTextKeys is called.
// The destructor puts them back even when an ASSERT leaves the test early.
struct TextKeyGuard {
    quint64 primary = cipherkeys::textPrimaryKey();
    quint64 fallback = cipherkeys::textFallbackKey();
    ~TextKeyGuard() { cipherkeys::setTextKeys(primary, fallback); }
};

} // namespace

// Tries 6 inputs in 3 compression and 3 integrity modes. The last error is checked each time
// because the empty input deciphers to an empty result, which looks just like a failure.
TEST(TextCipher, RoundTripsInEveryMode)
{
    const QByteArray inputs[] = {QByteArray(), QByteArray("a"), QByteArray("site password 1234"),
                                 QByteArray(1000, 'x'), binaryBytes(), QString::fromUtf8("관리자 암호").toUtf8()};
    const CTextCipher::CompressionMode compressions[] = {CTextCipher::CompressionAuto, CTextCipher::CompressionAlways,
                                                         CTextCipher::CompressionNever};
    const CTextCipher::IntegrityMode integrities[] = {CTextCipher::ProtectionNone, CTextCipher::ProtectionChecksum,
                                                      CTextCipher::ProtectionHash};
    for (const QByteArray &input : inputs) {
        for (auto compression : compressions) {
            for (auto integrity : integrities) {
                SCOPED_TRACE(testing::Message() << input.size() << " " << compression << " " << integrity);
                CTextCipher cipher(kOtherKey);
                cipher.setCompressionMode(compression);
                cipher.setIntegrityMode(integrity);
                const QByteArray c = cipher.encrypt(input);
                EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorNoError);
                EXPECT_EQ(cipher.decrypt(c), input);
                EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorNoError);
            }
        }
    }
    CTextCipher cipher(kOtherKey);
    const QString text = QString::fromUtf8("카메라 1 / caméra");
    EXPECT_EQ(cipher.decryptToString(cipher.encryptToString(text)), text);
    EXPECT_EQ(decryptText(encryptText(text)), text);
    EXPECT_EQ(decryptText(encryptText(QString())), QString());
}

TEST(TextCipher, RandomByteMakesEachCiphertextDifferent)
{
    CTextCipher cipher(kOtherKey);
    QSet<QByteArray> seen;
    for (int i = 0; i < 16; ++i) {
        const QByteArray c = cipher.encrypt("same text");
        EXPECT_EQ(cipher.decrypt(c), QByteArray("same text"));
        seen.insert(c);
    }
    // One random byte has 256 values, so some of the 16 results may coincide; asking for 16
    // different ones would fail now and then.
    EXPECT_GT(seen.size(), 1);
}

// The two plaintexts cover the plain and the compressed form. The 18-byte one gives 23 bytes of
// ciphertext, so positions 2 to 22 are each changed three ways: lowest bit, highest bit and all
// bits.
TEST(TextCipher, EveryChangedByteAfterTheFlagsIsDetected)
{
    for (const QByteArray &plain : {QByteArray("site password 1234"), QByteArray(1000, 'a')}) {
        CTextCipher cipher(kOtherKey);
        const QByteArray c = cipher.encrypt(plain);
        // Starts behind the version and flags bytes, which the checksum does not cover.
        for (int pos = 2; pos < c.size(); ++pos) {
            for (char delta : {'\x01', '\x80', '\xff'}) {
                SCOPED_TRACE(testing::Message() << plain.size() << " byte " << pos << " delta " << int(uchar(delta)));
                QByteArray changed = c;
                changed[pos] = char(changed.at(pos) ^ delta);
                EXPECT_TRUE(cipher.decrypt(changed).isEmpty());
                EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorIntegrityFailed);
            }
        }
    }
}

TEST(TextCipher, CompressesOnlyWhenAskedOrShorter)
{
    struct Case {
        QByteArray plain;
        CTextCipher::CompressionMode compression;
        CTextCipher::IntegrityMode integrity;
        // A sum of bits: 1 for compressed, 2 for checksum, 4 for hash. Automatic compression of
        // 1000 equal bytes with a checksum gives 3.
        int flags;
        // Version, flags and random byte make 3. A 2-byte checksum brings that to 5, and a 20-byte
        // SHA-1 hash to 23.
        int overhead; // -1: compressed, length not fixed
    };
    const Case cases[] = {
        {QByteArray(1000, 'q'), CTextCipher::CompressionAuto, CTextCipher::ProtectionChecksum, 3, -1},
        {QByteArray("abc"), CTextCipher::CompressionAuto, CTextCipher::ProtectionChecksum, 2, 5},
        {QByteArray("abc"), CTextCipher::CompressionAlways, CTextCipher::ProtectionChecksum, 3, -1},
        {QByteArray(1000, 'q'), CTextCipher::CompressionNever, CTextCipher::ProtectionChecksum, 2, 5},
        {QByteArray("abc"), CTextCipher::CompressionNever, CTextCipher::ProtectionHash, 4, 23},
        {QByteArray("abc"), CTextCipher::CompressionNever, CTextCipher::ProtectionNone, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.plain.size() << " " << c.compression << " " << c.integrity);
        CTextCipher cipher(kOtherKey);
        cipher.setCompressionMode(c.compression);
        cipher.setIntegrityMode(c.integrity);
        const QByteArray out = cipher.encrypt(c.plain);
        ASSERT_GE(out.size(), 3);
        EXPECT_EQ(out.at(0), 3);
        EXPECT_EQ(out.at(1), c.flags);
        if (c.overhead >= 0) {
            EXPECT_EQ(out.size(), c.plain.size() + c.overhead);
        } else if (c.plain.size() == 1000) {
            // The length of a compressed result depends on zlib, so a loose bound is enough here.
            // "abc" with forced compression has no length check, as packing makes so short a text
            // longer.
            EXPECT_LT(out.size(), 100);
        }
    }
}

// The steps share one cipher object, and some expect the error left by the step before, so their
// order must stay.
TEST(TextCipher, ReportsMissingKeyWrongVersionAndShortInput)
{
    CTextCipher noKey;
    EXPECT_TRUE(noKey.encrypt("x").isEmpty());
    EXPECT_EQ(noKey.lastError(), CTextCipher::ErrorNoKeySet);
    // Version and length are in order here, so the missing key is what gets reported.
    EXPECT_TRUE(noKey.decrypt(QByteArray::fromHex("030200aabb")).isEmpty());
    EXPECT_EQ(noKey.lastError(), CTextCipher::ErrorNoKeySet);

    CTextCipher cipher(kOtherKey);
    QByteArray c = cipher.encrypt("text");
    c[0] = 4;
    EXPECT_TRUE(cipher.decrypt(c).isEmpty());
    EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorUnknownVersion);
    // Too short to hold a version, flags and the random byte: lastError stays.
    EXPECT_TRUE(cipher.decrypt(QByteArray::fromHex("0302")).isEmpty());
    EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorUnknownVersion);
    // Checksum flag without room for a checksum.
    EXPECT_TRUE(cipher.decrypt(QByteArray::fromHex("030211")).isEmpty());
    EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorIntegrityFailed);
    // Not Base64 at all.
    EXPECT_TRUE(cipher.decryptToString(QStringLiteral("not a cipher text!")).isEmpty());
    // Qt's default Base64 decoding skips characters outside the alphabet, so this text still
    // yields bytes. The first is 0x9e, which is not version 3.
    EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorUnknownVersion);
}

// Three bytes starting with 3 are enough, whatever the flags or the key. A true answer therefore
// does not promise that the text can be deciphered.
TEST(TextCipher, IsEncryptedLooksAtVersionAndLengthOnly)
{
    struct Case {
        const char *hex;
        bool encrypted;
    };
    const Case cases[] = {{"030000", true}, {"03ffffff", true}, {"0300", false}, {"", false}, {"020000", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        EXPECT_EQ(CTextCipher().isEncrypted(bytes), c.encrypted);
        EXPECT_EQ(CTextCipher(kOtherKey).isEncrypted(bytes), c.encrypted);
        EXPECT_EQ(isEncryptedText(QString::fromLatin1(bytes.toBase64())), c.encrypted);
    }
    EXPECT_TRUE(isEncryptedText(CTextCipher(kOtherKey).encryptToString("under another key")));
    EXPECT_FALSE(isEncryptedText(QStringLiteral("plain words")));
}

// Text under either configured key is read without the caller saying which one was used; text
// under a third key gives an empty string.
TEST(TextCipher, DecryptTextTriesTheFallbackKey)
{
    const QString plain = QStringLiteral("operator");
    EXPECT_EQ(decryptText(CTextCipher(cipherkeys::textPrimaryKey()).encryptToString(plain)), plain);
    EXPECT_EQ(decryptText(CTextCipher(cipherkeys::textFallbackKey()).encryptToString(plain)), plain);
    EXPECT_TRUE(decryptText(CTextCipher(kOtherKey).encryptToString(plain)).isEmpty());
    EXPECT_TRUE(decryptText(QStringLiteral("plain words")).isEmpty());
}

// decryptText returns an empty string in both cases, so a caller that must tell them apart needs
// the checked form.
TEST(TextCipher, CheckedDecipherTellsAnEmptyTextFromOneThatDidNotDecipher)
{
    const struct {
        const char *what;
        QString cipher;
        bool ok;
        QString plain;
    } cases[] = {
        {"empty text", encryptText(QString()), true, QString()},
        {"a word", encryptText(QStringLiteral("pw")), true, QStringLiteral("pw")},
        {"fallback key", CTextCipher(cipherkeys::textFallbackKey()).encryptToString(QString()), true, QString()},
        {"another key", CTextCipher(kOtherKey).encryptToString(QString()), false, QString()},
        {"plain words", QStringLiteral("plain words"), false, QString()},
        {"nothing", QString(), false, QString()},
        {"two bytes", QStringLiteral("AAA="), false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand to show that a failed call clears the output instead of leaving the
        // old text in it.
        QString plain = QStringLiteral("left over");
        EXPECT_EQ(decryptTextChecked(c.cipher, &plain), c.ok);
        EXPECT_EQ(plain, c.plain);
        EXPECT_EQ(decryptText(c.cipher), c.plain);
    }
}

TEST(TextCipher, KeysAreSettingsWithTheBuiltInDefaults)
{
    EXPECT_EQ(cipherkeys::textPrimaryKey(), 0x6B3A5C27ULL);
    EXPECT_EQ(cipherkeys::textFallbackKey(), 0x4E19ULL);
    // Without the guard the changed keys would stay for later tests, and the defaults checked
    // above would no longer hold in a repeated run.
    TextKeyGuard guard;
    cipherkeys::setTextKeys(kOtherKey, 0x77);
    const QString c = encryptText(QStringLiteral("moved key"));
    EXPECT_EQ(CTextCipher(kOtherKey).decryptToString(c), QStringLiteral("moved key"));
    // Text made under the key in the fallback slot stays readable after the primary key has moved.
    EXPECT_EQ(decryptText(CTextCipher(0x77).encryptToString(QStringLiteral("old"))), QStringLiteral("old"));
}

// The buffer takes 127 bytes and a terminator. In the third row the last character has 3 bytes,
// from 126 to 128, so cutting at 127 would split it and the copy stops at 126.
TEST(TextCipher, DecryptTextToBufferCutsAtCharacterBoundary)
{
    struct Case {
        QString plain;
        int bytes;
    };
    const Case cases[] = {
        {QStringLiteral("secret"), 6},
        {QString(200, QLatin1Char('p')), 127},
        {QString(126, QLatin1Char('p')) + QString::fromUtf8("가"), 126}, // 129 bytes, the last character split
        {QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        char buffer[128];
        // Filled with a non-zero byte so that strlen finds an end only if the function wrote the
        // terminator.
        std::memset(buffer, 'z', sizeof(buffer));
        // The returned string is the whole text, even where the buffer holds a shortened copy.
        EXPECT_EQ(decryptTextToBuffer(encryptText(c.plain), buffer), c.plain);
        EXPECT_EQ(int(std::strlen(buffer)), c.bytes);
        EXPECT_EQ(QByteArray(buffer), c.plain.toUtf8().left(c.bytes));
    }
    char buffer[128];
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_TRUE(decryptTextToBuffer(CTextCipher(kOtherKey).encryptToString("x"), buffer).isEmpty());
    // A failed call must still leave an empty string in the buffer, not its earlier content.
    EXPECT_EQ(buffer[0], '\0');
}

// An independent implementation of the stored layout, written from its
// description: Python checks our compressed form byte by byte and makes
// ciphertexts of its own that we must read.
TEST(TextCipher, MatchesAnIndependentImplementation)
{
    // The script drops the random byte, checks the big-endian checksum, and expects a compressed
    // payload to be a 4-byte big-endian length followed by a zlib stream. It then builds two forms
    // that encryptText does not make for this input: flags 5, compressed with a SHA-1 hash, and
    // flags 2, uncompressed with a checksum. A failed assert ends it with a non-zero exit code.
    // Turning off bytecode keeps cache files out of the source tree.
    const QString script = QStringLiteral(R"(
import base64, hashlib, os, sys, zlib
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
from text_cipher_ref import crc16_x25 as crc16, key_bytes, scramble, unscramble
kb = key_bytes(int(sys.argv[2], 16))
plain = sys.stdin.buffer.read()
raw = base64.b64decode(sys.argv[1], validate=True)
assert raw[0] == 3 and raw[1] == 3, raw[:2]
body = unscramble(raw[2:], kb)[1:]
payload = body[2:]
assert int.from_bytes(body[:2], 'big') == crc16(payload)
assert int.from_bytes(payload[:4], 'big') == len(plain)
assert zlib.decompress(payload[4:]) == plain
print('checked')
compressed = len(plain).to_bytes(4, 'big') + zlib.compress(plain, 9)
forms = [(5, hashlib.sha1(compressed).digest() + compressed),
         (2, crc16(plain).to_bytes(2, 'big') + plain)]
for flags, rest in forms:
    print(base64.b64encode(bytes([3, flags]) + scramble(os.urandom(1) + rest, kb)).decode())
)");
    // 30 repeats of 29 bytes make 870, repetitive enough for automatic compression to pay off,
    // which the script's check for flags 3 depends on.
    const QString plain = QString::fromUtf8("녹화기 관리자 password ").repeated(30);
    const QString ours = encryptText(plain);
    // The script gets the ciphertext, the key in hex and the folder of its helper module as
    // arguments, and the plain text as UTF-8 on standard input.
    const testsupport::ProcessResult r = testsupport::runPython(
        script,
        {ours, QString::number(cipherkeys::textPrimaryKey(), 16), testsupport::sourceDir() + QStringLiteral("/tests/support")},
        plain.toUtf8());
    ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
    const QList<QByteArray> lines = r.standardOutput.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QByteArray("checked"));
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decryptText(QString::fromLatin1(lines[i])), plain);
    }
}

// Each payload is damaged before markedCompressed adds the checksum, so the checksum matches and a
// refusal has to come from the unpacking step.
TEST(TextCipher, RefusesCompressedFormsThatWouldExpandTooFar)
{
    // qCompress puts a 4-byte big-endian length in front of the zlib stream; the changes below to
    // bytes 0 to 3 forge that length.
    const QByteArray small = qCompress(QByteArray("harmless"), 9);

    QByteArray claimsGiB = small;
    claimsGiB[0] = 0x40; // header claims 1 GiB
    claimsGiB[1] = claimsGiB[2] = claimsGiB[3] = 0;

    // The header claims little, the stream inflates past the limit.
    QByteArray underclaims = qCompress(QByteArray(CTextCipher::kMaxPlainBytes + 1, '\0'), 9);
    // The header now claims 16 bytes while the stream holds one more than the limit, so checking
    // the header alone is not enough: the limit must hold for the real output too.
    underclaims[0] = underclaims[1] = underclaims[2] = 0;
    underclaims[3] = 16;

    QByteArray corrupt = small;
    // A zlib stream ends with a 4-byte Adler-32 check value. The third byte from the end lies in
    // it, so the data would unpack but fail that check.
    corrupt[corrupt.size() - 3] = char(corrupt.at(corrupt.size() - 3) ^ 0x55);

    struct Case {
        const char *name;
        QByteArray payload;
        bool ok;
    };
    const Case cases[] = {
        {"valid", small, true},
        {"claims 1 GiB", claimsGiB, false},
        {"inflates past the limit", underclaims, false},
        {"corrupt stream", corrupt, false},
        {"truncated stream", small.left(small.size() - 4), false},
        {"no header", QByteArray("ab"), false},
        {"empty", QByteArray(4, '\0'), true},
    };
    // Uses the same key as markedCompressed. The object is shared by all rows, so the last one,
    // which succeeds after five refusals, also shows that success resets the last error.
    CTextCipher cipher(cipherkeys::textPrimaryKey());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray out = cipher.decrypt(markedCompressed(c.payload));
        // The row with four zero bytes is a length of 0 with no stream, accepted as an empty text.
        // Just the last error sets it apart from a refusal, whose output is empty too.
        if (c.ok) {
            EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorNoError);
            EXPECT_EQ(out, qUncompress(c.payload));
        } else {
            EXPECT_EQ(cipher.lastError(), CTextCipher::ErrorIntegrityFailed);
            EXPECT_TRUE(out.isEmpty());
        }
    }
    EXPECT_TRUE(decryptText(QString::fromLatin1(markedCompressed(claimsGiB).toBase64())).isEmpty());
}

// A file that is missing, too large or not decipherable gives back the current value. Once
// deciphered, the text has each "oem_" removed and the rest read as a number, so "oem_1oem_2"
// gives 12, while letters give 0 and not the current value.
TEST(TextCipher, ReadsTheEditionFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Trailing newlines alone are accepted, as another row shows, so it is the size of over 70 KiB
    // that gets this file refused.
    const QString oversized = encryptText(QStringLiteral("oem_820")) + QString(70 * 1024, QLatin1Char('\n'));
    struct Case {
        const char *name;
        QString content; // null: no file
        int current;
        int expected;
    };
    const Case cases[] = {
        {"edition 820", encryptText(QStringLiteral("oem_820")), -1, 820},
        {"trailing newline", encryptText(QStringLiteral("oem_820")) + QLatin1Char('\n'), -1, 820},
        {"fallback key", CTextCipher(cipherkeys::textFallbackKey()).encryptToString(QStringLiteral("oem_7")), -1, 7},
        {"every oem_ removed", encryptText(QStringLiteral("oem_1oem_2")), -1, 12},
        {"letters", encryptText(QStringLiteral("oem_abc")), -1, 0},
        {"plain text", QStringLiteral("oem_820"), -1, -1},
        {"plain text keeps value", QStringLiteral("oem_820"), 5, 5},
        {"missing", QString(), -1, -1},
        {"oversized", oversized, -1, -1},
        {"other key", CTextCipher(kOtherKey).encryptToString(QStringLiteral("oem_820")), 3, 3},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has a file name of its own, so the row without a file cannot pick up one
        // written by an earlier row.
        const QString path = dir.filePath(QStringLiteral("orva%1.dat").arg(n++));
        if (!c.content.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content.toUtf8());
        }
        EXPECT_EQ(readEditionCodeFile(path, c.current), c.expected);
    }
}

} // namespace text_cipher_test
