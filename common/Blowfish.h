#pragma once
// Decrypt-only Blowfish (ECB, big-endian blocks) for the protected 32-byte
// fields of recordings.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

class CBlowfish
{
public:
    // Keys shorter than 4 bytes are refused: isValid() stays false.
    explicit CBlowfish(const QByteArray &key);

    bool setKey(const QByteArray &key);
    bool isValid() const;

    void decryptBlock(uint32_t &left, uint32_t &right) const;
    // Input length rounded up to 8; a short last block is completed with zeros.
    // Empty when the key was refused.
    QByteArray decrypt(const QByteArray &data) const;
    // Deciphers `size` bytes (a multiple of 8) in place; false when the key was refused.
    bool decryptInPlace(uint8_t *data, size_t size) const;

private:
    uint32_t feistel(uint32_t x) const;
    void encryptBlock(uint32_t &left, uint32_t &right) const; // key schedule only

    uint32_t m_p[18];
    uint32_t m_s[4][256];
    bool m_valid = false;
};

// Deciphers with the built-in key (key schedule built once per key).
QByteArray blowfishDecrypt(const QByteArray &data);

// Deciphers the first `count` bytes (a multiple of 8) of `data` in place with
// the built-in key. Returns false and touches nothing when size < count.
bool blowfishDecryptPrefix(uint8_t *data, size_t size, size_t count = 32);
