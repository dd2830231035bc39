#pragma once
// Keyed byte scrambler for the texts the product family stores (passwords,
// login names, the edition file). The byte layout must stay exactly as the
// other programs write it.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CTextCipher
{
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error { ErrorNoError = 0, ErrorNoKeySet = 1, ErrorUnknownVersion = 2, ErrorIntegrityFailed = 3 };

    CTextCipher();
    explicit CTextCipher(quint64 key);

    void setKey(quint64 key);
    void setCompressionMode(CompressionMode mode);
    void setIntegrityMode(IntegrityMode mode);

    QByteArray encrypt(const QByteArray &plain);
    QByteArray decrypt(const QByteArray &cipher);
    QString encryptToString(const QString &plain);
    QString decryptToString(const QString &cipher);

    bool isEncrypted(const QByteArray &cipher) const;
    bool isEncrypted(const QString &base64Text) const;

    Error lastError() const;

    // A compressed text never expands beyond this; larger claims fail the
    // integrity check (lastError 3) before anything is allocated.
    static constexpr int kMaxPlainBytes = 4 * 1024 * 1024;

private:
    QByteArray m_keyBytes; // 8 bytes, least significant first; empty until setKey
    CompressionMode m_compressionMode = CompressionAuto;
    IntegrityMode m_integrityMode = ProtectionChecksum;
    Error m_lastError = ErrorNoError;
};

// Wrappers under the product family's keys (see CipherKeys.h).
QString encryptText(const QString &plain);
// Whether the text is enciphered and deciphers under the primary or the
// fallback key; *plain gets the text (empty when not). Tells an empty text
// that deciphered from one that did not.
bool decryptTextChecked(const QString &cipher, QString *plain);
// Empty text when the text deciphers under neither the primary nor the fallback key.
QString decryptText(const QString &cipher);
// decryptText, copied as UTF-8 into the 128-byte buffer (cut to 127 bytes, zero-terminated).
QString decryptTextToBuffer(const QString &cipher, char (&buffer)[128]);
bool isEncryptedText(const QString &text);

// Reads the edition file (an encryptText form of "oem_" and a number). Returns
// the edition number, 0 when the deciphered rest is not a number, or `current`
// when the file is missing, unreadable, oversized (over 64 KiB), not enciphered
// or does not decipher under either key.
int readEditionCodeFile(const QString &path, int current);
