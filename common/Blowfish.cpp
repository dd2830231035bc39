/*
 * Deciphers data with Blowfish in independent 8-byte blocks, each handled as two big-endian 32-bit
 * words. Setting a key turns the initial tables into key-dependent ones by running the encryption
 * over them. Decryption only reads those tables, so several threads can share one object as long
 * as none calls setKey. The free functions at the end fetch the built-in key, reuse one scheduled
 * cipher while that key stays the same, and decipher through it.
 */
#include "Blowfish.h"

#include "BlowfishTables.h"
#include "CipherKeys.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace {

inline uint32_t readBigEndian(const uint8_t *p)
{
    // Each byte is widened before the shift; a plain uint8_t would promote to int, and 0x80 or
    // more shifted by 24 would reach the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void writeBigEndian(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

} // namespace

CBlowfish::CBlowfish(const QByteArray &key)
{
    std::memcpy(m_p, blowfishtables::kInitialP, sizeof(m_p));
    std::memcpy(m_s, blowfishtables::kInitialS, sizeof(m_s));
    setKey(key);
}

bool CBlowfish::setKey(const QByteArray &key)
{
    if (key.size() < 4) {
        m_valid = false;
        return false;
    }
    std::memcpy(m_p, blowfishtables::kInitialP, sizeof(m_p));
    std::memcpy(m_s, blowfishtables::kInitialS, sizeof(m_s));

    // Key words are big-endian; a short last word is completed with zero bytes
    // (not by wrapping around the key as the reference schedule does).
    const int wordCount = (key.size() + 3) / 4;
    // A 6-byte key gives two words, bytes 0-3 and bytes 4, 5, 0, 0, which alternate over the 18
    // entries. Key bytes after the 72nd have no effect.
    for (int i = 0; i < 18; ++i) {
        const int w = i % wordCount;
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            const int index = w * 4 + b;
            const uint8_t byte = index < key.size() ? uint8_t(key.at(index)) : 0;
            word = (word << 8) | byte;
        }
        m_p[i] ^= word;
    }

    uint32_t left = 0;
    uint32_t right = 0;
    // Each result feeds the next encryption, which already uses the entries replaced so far. The
    // order of the steps, and carrying left and right on into the S-boxes, therefore determine the
    // final tables.
    for (int i = 0; i < 18; i += 2) {
        encryptBlock(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto &box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            encryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    m_valid = true;
    return true;
}

bool CBlowfish::isValid() const
{
    return m_valid;
}

uint32_t CBlowfish::feistel(uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void CBlowfish::encryptBlock(uint32_t &left, uint32_t &right) const
{
    uint32_t l = left;
    uint32_t r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= feistel(l);
        std::swap(l, r);
    }
    // Undoes the swap of the last round, which the final two subkeys expect not to have happened.
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    left = l;
    right = r;
}

void CBlowfish::decryptBlock(uint32_t &left, uint32_t &right) const
{
    uint32_t l = left;
    uint32_t r = right;
    // The same rounds as encryptBlock with the subkeys taken from last to first, which is what
    // reverses it.
    for (int i = 17; i >= 2; --i) {
        l ^= m_p[i];
        r ^= feistel(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    left = l;
    right = r;
}

bool CBlowfish::decryptInPlace(uint8_t *data, size_t size) const
{
    if (!m_valid || size % 8 != 0 || (size > 0 && data == nullptr))
        return false;
    for (size_t offset = 0; offset < size; offset += 8) {
        uint32_t left = readBigEndian(data + offset);
        uint32_t right = readBigEndian(data + offset + 4);
        decryptBlock(left, right);
        writeBigEndian(data + offset, left);
        writeBigEndian(data + offset + 4, right);
    }
    return true;
}

QByteArray CBlowfish::decrypt(const QByteArray &data) const
{
    if (!m_valid || data.isEmpty())
        return QByteArray();
    // 13 bytes become (13 + 7) / 8 * 8 = 16, so decryptInPlace gets the whole blocks it requires.
    const int padded = int((size_t(data.size()) + 7) / 8 * 8);
    QByteArray out(padded, '\0');
    std::memcpy(out.data(), data.constData(), size_t(data.size()));
    decryptInPlace(reinterpret_cast<uint8_t *>(out.data()), size_t(padded));
    return out;
}

namespace {

// The scheduled cipher for the current built-in key. Decode threads use it for
// every protected key frame, so the 521-block key schedule runs only when the
// key setting changes; the object itself is never modified once shared.
struct ScheduledCipher {
    QByteArray key;
    std::shared_ptr<const CBlowfish> cipher;
};

std::shared_ptr<const CBlowfish> currentCipher()
{
    static std::mutex mutex;
    static ScheduledCipher cache; // guarded by mutex
    const QByteArray key = cipherkeys::blowfishKey();
    std::lock_guard<std::mutex> lock(mutex);
    // A refused key is cached too, as a cipher that is not valid. Replacing the cipher does not
    // disturb a thread still using the old one, because its shared_ptr keeps that object alive.
    if (!cache.cipher || cache.key != key) {
        cache.cipher = std::make_shared<const CBlowfish>(key);
        cache.key = key;
    }
    return cache.cipher;
}

} // namespace

QByteArray blowfishDecrypt(const QByteArray &data)
{
    return currentCipher()->decrypt(data);
}

bool blowfishDecryptPrefix(uint8_t *data, size_t size, size_t count)
{
    if (size < count || count % 8 != 0 || (count > 0 && data == nullptr))
        return false;
    return currentCipher()->decryptInPlace(data, count);
}
