// Stand-in for the text cipher while its implementation is not yet on this
// branch: the same byte layout (version 3, checksum, XOR chain) under the
// product family's keys, enough for the database tests. Remove once the
// common library provides these functions.

#include "common/TextCipher.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

// Encrypts text into a Base64 record, reads it back, and takes an edition number from a file of
// such text. Encryption compresses where that saves space, puts a random byte and a checksum in
// front, then XORs each byte with the repeating key and the cipher byte before it. Decryption
// undoes these steps in reverse and reports through its flag whether they held, which lets
// decryptText try a second key after the first fails.
QByteArray keyBytes(quint64 key)
{
    QByteArray bytes;
    for (int i = 0; i < 8; ++i)
        bytes.append(char((key >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray encryptBytes(const QByteArray &plain, quint64 key)
{
    const QByteArray k = keyBytes(key);
    QByteArray payload = plain;
    char flags = 0;
    const QByteArray compressed = qCompress(payload, 9);
    // Short text often grows when compressed, so it is then stored as it is; flag bit 1 tells the
    // reader which form it has.
    if (compressed.size() < payload.size()) {
        payload = compressed;
        flags |= 1;
    }
    const quint16 sum = qChecksum(payload.constData(), uint(payload.size()));
    QByteArray body;
    // The chain starts with this random byte, so its value carries into the bytes after it and
    // equal texts can encrypt differently.
    body.append(char(QRandomGenerator::global()->generate() & 0xFF));
    body.append(char(sum >> 8));
    body.append(char(sum & 0xFF));
    body.append(payload);
    flags |= 2;
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        body[i] = char(body[i] ^ k[i % 8] ^ last);
        last = body[i];
    }
    QByteArray out;
    out.append(char(3));
    out.append(flags);
    out.append(body);
    return out;
}

QByteArray decryptBytes(const QByteArray &cipher, quint64 key, bool *ok)
{
    *ok = false;
    if (cipher.size() < 3 || cipher[0] != char(3))
        return QByteArray();
    const QByteArray k = keyBytes(key);
    const char flags = cipher[1];
    QByteArray body = cipher.mid(2);
    char last = 0;
    for (int i = 0; i < body.size(); ++i) {
        // The next byte is chained to this cipher byte, so it is kept before the plain byte
        // overwrites it.
        const char current = body[i];
        body[i] = char(body[i] ^ k[i % 8] ^ last);
        last = current;
    }
    body = body.mid(1);
    if (flags & 2) {
        if (body.size() < 2)
            return QByteArray();
        const quint16 sum = quint16((quint8(body[0]) << 8) | quint8(body[1]));
        body = body.mid(2);
        // The sum was taken over the stored payload, so it is compared before unpacking.
        if (qChecksum(body.constData(), uint(body.size())) != sum)
            return QByteArray();
    }
    if (flags & 1)
        body = qUncompress(body);
    *ok = true;
    return body;
}

} // namespace

QString encryptText(const QString &plain)
{
    return QString::fromLatin1(encryptBytes(plain.toUtf8(), 0x6B3A5C27ULL).toBase64());
}

QString decryptText(const QString &cipher)
{
    const QByteArray bytes = QByteArray::fromBase64(cipher.toLatin1());
    bool ok = false;
    QByteArray plain = decryptBytes(bytes, 0x6B3A5C27ULL, &ok);
    if (!ok)
        plain = decryptBytes(bytes, 0x4E19ULL, &ok);
    return ok ? QString::fromUtf8(plain) : QString();
}

bool isEncryptedText(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    return bytes.size() > 2 && bytes[0] == char(3);
}

int readEditionCodeFile(const QString &path, int current)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return current;
    const QString text = QString::fromUtf8(file.read(4096));
    if (!isEncryptedText(text))
        return current;
    QString rest = decryptText(text);
    // "oem_12" gives 12; a rest that is no number gives 0, not `current`.
    rest.remove(QStringLiteral("oem_"));
    return rest.toInt();
}
