// Password fields enciphered by Python's cryptography Blowfish (ECB under
// the built-in key) against the recording's password match.

#include "RecordFormat.h"
#include "RecordingFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace password_test {

namespace {

// Enciphers each 32-byte field (given in hex, one a line) with Blowfish ECB
// under the key 5e6f7081; prints the results in hex, one a line.
const char *kEncipher = R"(
import sys, warnings
warnings.simplefilter('ignore')
try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish
except ImportError:
    from cryptography.hazmat.primitives.ciphers.algorithms import Blowfish
from cryptography.hazmat.primitives.ciphers import Cipher, modes
key = bytes.fromhex('5e6f7081')
for line in sys.stdin.read().split():
    enc = Cipher(Blowfish(key), modes.ECB()).encryptor()
    print((enc.update(bytes.fromhex(line)) + enc.finalize()).hex())
)";

// All fields go through a single Python run, and the results come back in the same order, so
// result i belongs to fields[i]. A failed run is only recorded by EXPECT and the list comes back
// short; callers therefore assert its size before they index it.
QList<QByteArray> encipher(const QList<QByteArray> &fields)
{
    QByteArray input;
    for (const QByteArray &f : fields)
        input += f.toHex() + '\n';
    const auto r = testsupport::runPython(QString::fromLatin1(kEncipher), {}, input);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    QList<QByteArray> out;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        // The newline after the last printed result leaves an empty piece at the end of the split,
        // which must not count as a field.
        if (!line.isEmpty())
            out << QByteArray::fromHex(line);
    }
    return out;
}

// Pads with zeros to 32 bytes and cuts anything longer. The cipher works on 8-byte blocks without
// padding, so a field has to be a multiple of 8: here four blocks.
QByteArray field(const QByteArray &password) { return password.leftJustified(32, '\0', true); }

bool matches(const QByteArray &enciphered, const QString &typed)
{
    // Only a bare pointer is passed, with no length, so the caller has to make sure that 32 bytes
    // stand behind it.
    return recformat::passwordMatches(reinterpret_cast<const uint8_t *>(enciphered.constData()), typed);
}

} // namespace

TEST(Password, MatchesOnlyTheRecordedPassword)
{
    const QString korean = QStringLiteral("비밀번호");
    const QByteArray longest31(31, 'x');
    // Fills the field to its last byte, so no zero ends the password.
    const QByteArray full32 = QByteArray("0123456789abcdef0123456789ABCDEF");
    const QList<QByteArray> plain = {
        field("secret"), field(""), field(longest31), full32, field(korean.toUtf8()),
        field("abc") .replace(4, 5, "trash"), // bytes after the first zero do not count
    };
    const QList<QByteArray> enc = encipher(plain);
    ASSERT_EQ(enc.size(), plain.size());
    for (const QByteArray &e : enc)
        ASSERT_EQ(e.size(), 32);

    // Case::field is an index into plain, so the order there must be kept. The Latin-1 case turns
    // the 12 UTF-8 bytes of the Korean password into 12 characters, which encode to 24 bytes and
    // cannot match. The last case types exactly what stands in field 5, zero included, and is
    // refused: the recorded password ends at its zero, but the typed one is not cut there.
    struct Case {
        int field;
        QString typed;
        bool match;
    } cases[] = {
        {0, "secret", true},
        {0, "Secret", false},
        {0, "secre", false},
        {0, "secret ", false},
        {0, "", false},
        {1, "", true},
        {1, "x", false},
        {2, QString::fromLatin1(longest31), true},
        {2, QString(30, 'x'), false},
        {2, QString(32, 'x'), false},
        {3, QString::fromLatin1(full32), true},
        {3, QString::fromLatin1(full32.left(31)), false},
        {4, korean, true},
        {4, QStringLiteral("비밀번"), false},
        {4, QString::fromLatin1(korean.toUtf8()), false}, // the same bytes read as Latin-1
        {5, "abc", true},
        {5, QStringLiteral("abc") + QChar(0) + QStringLiteral("trash"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(matches(enc[c.field], c.typed), c.match) << c.field << " " << c.typed.toStdString();
}

TEST(Password, FieldTakenFromTheAuthRecord)
{
    const QList<QByteArray> enc = encipher({field("gate-7")});
    ASSERT_EQ(enc.size(), 1);
    VORNE_STRUCTURE::HEADERUNIT h;
    // The enciphered field makes the whole way through a header here, so a wrong offset of the
    // password in the auth record would show as a failed match.
    ASSERT_GE(h.parse(fixtures::header({fixtures::fileRecord(fixtures::FileFields()), fixtures::authRecord(1, enc[0])})), 0);
    EXPECT_TRUE(h.auth.isProtected());
    EXPECT_TRUE(recformat::passwordMatches(h.auth.passwordField, QStringLiteral("gate-7")));
    EXPECT_FALSE(recformat::passwordMatches(h.auth.passwordField, QStringLiteral("gate-8")));
}

} // namespace password_test
