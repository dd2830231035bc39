// Blowfish encryption (the readers only decipher; recordings need the
// enciphering side). Standard algorithm, big-endian blocks, ECB.
#include "RecGen.h"

namespace recgen {
namespace {

#include "BlowfishTables.inc"

// Enciphers data, and passwords as fixed 32-byte fields, with Blowfish. The Encipher constructor
// derives the subkeys and S-boxes from the key, and block() then works on one 64-bit block as two
// halves. blowfishEncipher pads the data and runs each block through on its own, so equal blocks
// give equal output.
class Encipher {
public:
    explicit Encipher(const QByteArray &key)
    {
        for (int i = 0; i < 18; ++i)
            p[i] = kInitP[i];
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 256; ++i)
                s[b][i] = kInitS[b][i];
        const int n = key.size();
        int k = 0;
        for (int i = 0; i < 18; ++i) {
            quint32 word = 0;
            for (int j = 0; j < 4; ++j) {
                word = (word << 8) | quint8(key[k]);
                // Short keys repeat from their first byte. An empty key would divide by zero here,
                // so blowfishEncipher turns it away first.
                k = (k + 1) % n;
            }
            p[i] ^= word;
        }
        quint32 l = 0, r = 0;
        for (int i = 0; i < 18; i += 2) {
            // Each call already uses the entries replaced before it, and l and r carry on into the
            // S-boxes, so the order is fixed.
            block(l, r);
            p[i] = l;
            p[i + 1] = r;
        }
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 256; i += 2) {
                block(l, r);
                s[b][i] = l;
                s[b][i + 1] = r;
            }
    }

    void block(quint32 &l, quint32 &r) const
    {
        for (int i = 0; i < 16; ++i) {
            l ^= p[i];
            r ^= f(l);
            std::swap(l, r);
        }
        // Undoes the swap of the last round before the two final subkeys go in.
        std::swap(l, r);
        r ^= p[16];
        l ^= p[17];
    }

private:
    quint32 f(quint32 x) const
    {
        return ((s[0][x >> 24] + s[1][(x >> 16) & 0xff]) ^ s[2][(x >> 8) & 0xff]) + s[3][x & 0xff];
    }
    quint32 p[18];
    quint32 s[4][256];
};

quint32 readBE(const char *d)
{
    // The quint8 casts stop a negative char from sign-extending over the higher bytes.
    return (quint32(quint8(d[0])) << 24) | (quint32(quint8(d[1])) << 16) | (quint32(quint8(d[2])) << 8) | quint8(d[3]);
}

void writeBE(char *d, quint32 v)
{
    d[0] = char(v >> 24);
    d[1] = char(v >> 16);
    d[2] = char(v >> 8);
    d[3] = char(v);
}

} // namespace

QByteArray builtInKey()
{
    return QByteArray::fromHex("5e6f7081");
}

QByteArray blowfishEncipher(const QByteArray &key, const QByteArray &data)
{
    if (key.isEmpty())
        return QByteArray();
    const Encipher cipher(key);
    QByteArray out = data;
    // 13 bytes get 3 zeros, 16 get none. The original length is not stored.
    out.append(QByteArray((8 - data.size() % 8) % 8, '\0'));
    for (int i = 0; i < out.size(); i += 8) {
        quint32 l = readBE(out.constData() + i), r = readBE(out.constData() + i + 4);
        cipher.block(l, r);
        writeBE(out.data() + i, l);
        writeBE(out.data() + i + 4, r);
    }
    return out;
}

QByteArray passwordField(const QByteArray &password)
{
    // Cutting at 31 bytes leaves at least one terminating zero in the 32.
    QByteArray plain = password.left(31);
    plain.append(QByteArray(32 - plain.size(), '\0'));
    return blowfishEncipher(builtInKey(), plain);
}

} // namespace recgen
