/*
 * Scrambles byte arrays with an eight-byte key and restores them, and wraps this for Base64 texts,
 * a fixed buffer and the edition file. encrypt compresses, adds the integrity bytes, puts a random
 * byte in front, chains everything with XOR and adds a plain two-byte head of version and flags.
 * decrypt takes the same steps backwards, led by the flags in the head and not by the object's own
 * modes. Results travel together with m_lastError, which the free functions read to choose between
 * the primary and the fallback key.
 */
#include "TextCipher.h"

#include "CipherKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <zlib.h>

#include <cstring>

namespace {

// Single bits, because compression and one integrity kind can be set together: 3 is compressed
// with a checksum. The values are stored in the second byte of each text, so they belong to the
// format.
enum Flag : char { FlagCompressed = 1, FlagChecksum = 2, FlagHash = 4 };
constexpr char kVersion = 3;
constexpr int kSha1Bytes = 20;
constexpr qint64 kMaxEditionFileBytes = 64 * 1024;

// qUncompress trusts the length header and keeps doubling its buffer while the
// stream goes on, so a stored text could make it allocate without bound. This
// reads the same format (4-byte big-endian length, then a zlib stream) and
// gives up past `limit` bytes.
bool boundedUncompress(const QByteArray &data, int limit, QByteArray *out)
{
    out->clear();
    if (data.size() < 4)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const quint32 claimed = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    // Compared as unsigned, so a length with the top bit set is refused too and cannot turn
    // negative in the int conversion below.
    if (claimed > quint32(limit))
        return false;
    if (data.size() == 4)
        return claimed == 0; // qCompress of an empty array

    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef *>(p + 4);
    stream.avail_in = uInt(data.size() - 4);

    QByteArray result;
    // The claimed length only sizes this reservation. It is not compared with what the stream
    // really yields, which the loop holds to `limit` by itself.
    result.reserve(int(claimed));
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const int produced = int(sizeof(chunk) - stream.avail_out);
        if (result.size() + produced > limit) {
            status = Z_MEM_ERROR;
            break;
        }
        result.append(chunk, produced);
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            status = Z_DATA_ERROR; // truncated stream
            break;
        }
    }
    // Each way out of the loop passes here, so zlib's state is released on failure as well.
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return false;
    *out = result;
    return true;
}

} // namespace

CTextCipher::CTextCipher() = default;

CTextCipher::CTextCipher(quint64 key)
{
    setKey(key);
}

void CTextCipher::setKey(quint64 key)
{
    m_keyBytes.resize(8);
    // Key 0x0102030405060708 gives the bytes 08 07 06 05 04 03 02 01, whatever the machine's byte
    // order.
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = char((key >> (8 * i)) & 0xFF);
}

void CTextCipher::setCompressionMode(CompressionMode mode)
{
    m_compressionMode = mode;
}

void CTextCipher::setIntegrityMode(IntegrityMode mode)
{
    m_integrityMode = mode;
}

QByteArray CTextCipher::encrypt(const QByteArray &plain)
{
    if (m_keyBytes.isEmpty()) {
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }

    QByteArray payload = plain;
    char flags = 0;
    if (m_compressionMode == CompressionAlways) {
        payload = qCompress(payload, 9);
        flags |= FlagCompressed;
    } else if (m_compressionMode == CompressionAuto) {
        // The compressed form is kept only when it is strictly smaller. qCompress adds a length
        // and a zlib frame, so a very short text grows and stays as it is, with the flag unset.
        const QByteArray compressed = qCompress(payload, 9);
        if (compressed.size() < payload.size()) {
            payload = compressed;
            flags |= FlagCompressed;
        }
    }

    // Computed over the payload as stored, after compression, so decrypt can check it before it
    // inflates anything.
    QByteArray integrity;
    if (m_integrityMode == ProtectionChecksum) {
        const quint16 sum = qChecksum(payload.constData(), uint(payload.size()));
        integrity.append(char(sum >> 8));
        integrity.append(char(sum & 0xFF));
        flags |= FlagChecksum;
    } else if (m_integrityMode == ProtectionHash) {
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
        flags |= FlagHash;
    }

    QByteArray body;
    body.reserve(1 + integrity.size() + payload.size());
    // The chain below carries this byte into all later ones, so one plain text has 256 possible
    // forms under the same key.
    body.append(char(QRandomGenerator::global()->generate() & 0xFF));
    body.append(integrity);
    body.append(payload);

    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Each byte is mixed with a key byte and the scrambled byte before it. Plain 0x41 with key
        // byte 0x10 and previous 0x05 becomes 0x54, and 0x54 is then the next `previous`.
        body[i] = char(body.at(i) ^ m_keyBytes.at(i % 8) ^ previous);
        previous = body.at(i);
    }

    QByteArray result;
    result.reserve(2 + body.size());
    result.append(kVersion);
    result.append(flags);
    result.append(body);
    m_lastError = ErrorNoError;
    return result;
}

QByteArray CTextCipher::decrypt(const QByteArray &cipher)
{
    if (m_keyBytes.isEmpty()) {
        m_lastError = ErrorNoKeySet;
        return QByteArray();
    }
    // Two head bytes and the random byte are the least a text can have. Shorter input returns
    // before m_lastError is touched.
    if (cipher.size() < 3)
        return QByteArray();
    if (cipher.at(0) != kVersion) {
        m_lastError = ErrorUnknownVersion;
        return QByteArray();
    }

    const char flags = cipher.at(1);
    QByteArray body = cipher.mid(2);
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Saved before it is overwritten, since the chain runs on scrambled bytes: 0x54 ^ 0x10 ^
        // 0x05 gives back 0x41, and the next step needs the 0x54.
        const char scrambled = body.at(i);
        body[i] = char(scrambled ^ m_keyBytes.at(i % 8) ^ previous);
        previous = scrambled;
    }
    body.remove(0, 1); // the random byte

    bool intact = true;
    if (flags & FlagChecksum) {
        if (body.size() < 2) {
            intact = false;
        } else {
            const quint16 stored = quint16((uchar(body.at(0)) << 8) | uchar(body.at(1)));
            body.remove(0, 2);
            intact = stored == qChecksum(body.constData(), uint(body.size()));
        }
    } else if (flags & FlagHash) {
        if (body.size() < kSha1Bytes) {
            intact = false;
        } else {
            const QByteArray stored = body.left(kSha1Bytes);
            body.remove(0, kSha1Bytes);
            intact = stored == QCryptographicHash::hash(body, QCryptographicHash::Sha1);
        }
    }

    // A compressed payload that does not inflate within bounds is as unusable
    // as one whose checksum failed.
    if (intact && (flags & FlagCompressed)) {
        QByteArray inflated;
        intact = boundedUncompress(body, kMaxPlainBytes, &inflated);
        body = inflated;
    }
    if (!intact) {
        m_lastError = ErrorIntegrityFailed;
        return QByteArray();
    }
    m_lastError = ErrorNoError;
    return body;
}

QString CTextCipher::encryptToString(const QString &plain)
{
    return QString::fromLatin1(encrypt(plain.toUtf8()).toBase64());
}

QString CTextCipher::decryptToString(const QString &cipher)
{
    // fromBase64 skips characters outside its alphabet, so a line break at the end of a stored
    // text does not matter.
    return QString::fromUtf8(decrypt(QByteArray::fromBase64(cipher.toLatin1())));
}

bool CTextCipher::isEncrypted(const QByteArray &cipher) const
{
    // Tests only the length and the version byte. The plain word "Away" read as Base64 gives the
    // bytes 03 06 B2 and passes, so a true result does not prove that the text deciphers.
    return cipher.size() > 2 && cipher.at(0) == kVersion;
}

bool CTextCipher::isEncrypted(const QString &base64Text) const
{
    return isEncrypted(QByteArray::fromBase64(base64Text.toLatin1()));
}

CTextCipher::Error CTextCipher::lastError() const
{
    return m_lastError;
}

QString encryptText(const QString &plain)
{
    CTextCipher cipher(cipherkeys::textPrimaryKey());
    return cipher.encryptToString(plain);
}

bool decryptTextChecked(const QString &cipherText, QString *plain)
{
    CTextCipher cipher(cipherkeys::textPrimaryKey());
    // Too short to hold a head, it deciphers to nothing without an error.
    if (!cipher.isEncrypted(cipherText)) {
        plain->clear();
        return false;
    }
    *plain = cipher.decryptToString(cipherText);
    // A wrong key shows itself as failed integrity, so only that error is worth a second key; an
    // unknown version would stay unknown. The second run sets lastError anew, and that decides the
    // result.
    if (cipher.lastError() == CTextCipher::ErrorIntegrityFailed) {
        cipher.setKey(cipherkeys::textFallbackKey());
        *plain = cipher.decryptToString(cipherText);
    }
    return cipher.lastError() == CTextCipher::ErrorNoError;
}

QString decryptText(const QString &cipher)
{
    QString plain;
    if (!decryptTextChecked(cipher, &plain))
        return QString();
    return plain;
}

QString decryptTextToBuffer(const QString &cipher, char (&buffer)[128])
{
    const QString plain = decryptText(cipher);
    const QByteArray utf8 = plain.toUtf8();
    // One byte is kept for the terminator. A three-byte character in bytes 125 to 127 would lose
    // its last byte, so the length then falls from 127 to 125.
    int length = qMin(utf8.size(), int(sizeof(buffer)) - 1);
    // Never end the buffer inside a multi-byte character.
    if (length < utf8.size()) {
        while (length > 0 && (uchar(utf8.at(length)) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, utf8.constData(), size_t(length));
    buffer[length] = '\0';
    // The whole text, even when the buffer received a cut one.
    return plain;
}

bool isEncryptedText(const QString &text)
{
    return CTextCipher(cipherkeys::textPrimaryKey()).isEncrypted(text);
}

int readEditionCodeFile(const QString &path, int current)
{
    QFile file(path);
    if (!file.exists() || file.size() > kMaxEditionFileBytes || !file.open(QIODevice::ReadOnly))
        return current;
    // The size may change between the test and the read.
    const QByteArray content = file.read(kMaxEditionFileBytes + 1);
    // The read asked for one byte more than allowed, so a file that has grown shows up here
    // instead of being cut unnoticed.
    if (content.size() > kMaxEditionFileBytes)
        return current;

    const QString text = QString::fromUtf8(content);
    if (!isEncryptedText(text))
        return current;
    QString plain;
    if (!decryptTextChecked(text, &plain))
        return current;
    // "oem_820" gives 820, and so does a bare "820"; "oem_x" leaves "x", which is no number and
    // gives 0.
    plain.remove(QStringLiteral("oem_"));
    bool ok = false;
    const int code = plain.toInt(&ok, 10);
    return ok ? code : 0;
}
