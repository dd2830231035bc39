// The generator's own coders against peers we did not write: Python's
// cryptography (Blowfish) and audioop (G.711, IMA/DVI4 ADPCM).
#include "RecGen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace codec_peer_test {

using namespace recgen;
using testsupport::runPython;

namespace {

// Scripts print their result as hex text, which keeps binary output clear of newline and encoding
// changes; trimming drops the newline that print adds. A failing script is reported here with its
// error text, and the caller's comparison still runs afterwards.
QByteArray pythonHexOut(const QString &script, const QByteArray &input, const QStringList &args = {})
{
    const auto r = runPython(script, args, input);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    return QByteArray::fromHex(r.standardOutput.trimmed());
}

// Lays samples out low byte first, so -2 (0xFFFE) becomes fe ff. audioop reads 16-bit samples in
// the machine's own order, so the comparison holds on little-endian hosts.
QByteArray pcmBytes(const QVector<qint16> &samples)
{
    QByteArray b;
    for (qint16 s : samples) {
        b.append(char(s & 0xff));
        b.append(char((s >> 8) & 0xff));
    }
    return b;
}

// The key comes as hex in the first argument and the data raw on standard input. ECB adds no
// padding, so finalize raises an error unless the input is a multiple of 8 bytes; callers must pad
// first.
const char *kBlowfishScript = R"(
import sys, warnings
warnings.simplefilter('ignore')
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
key = bytes.fromhex(sys.argv[1])
data = sys.stdin.buffer.read()
e = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
print((e.update(data) + e.finalize()).hex())
)";

} // namespace

TEST(BlowfishEncipher, PublishedVector)
{
    EXPECT_EQ(blowfishEncipher(QByteArray::fromHex("F0E1D2C3"), QByteArray::fromHex("FEDCBA9876543210")).toHex(),
              QByteArray("be1e639408640f05"));
}

TEST(BlowfishEncipher, MatchesPythonOnBuiltInAndOtherKeys)
{
    // 37 is odd, so the 256 steps give each byte value once (11, 48, 85 and so on), filling 32
    // whole blocks.
    QByteArray data;
    for (int i = 0; i < 256; ++i)
        data.append(char((i * 37 + 11) & 0xff));
    const QList<QByteArray> keys = {builtInKey(), QByteArray::fromHex("0123456789abcdef"),
                                    QByteArray("a 16-byte secret")};
    for (const QByteArray &key : keys)
        EXPECT_EQ(blowfishEncipher(key, data).toHex(),
                  pythonHexOut(kBlowfishScript, data, {QString::fromLatin1(key.toHex())}).toHex())
            << key.toHex().constData();
    // The loop would pass with whatever key builtInKey returned, since Python gets the same one.
    // This pins the value, which the password test below also passes to Python as a literal.
    EXPECT_EQ(builtInKey().toHex(), QByteArray("5e6f7081"));
}

TEST(BlowfishEncipher, ShortLastBlockIsZeroFilledAndPasswordFieldIs32Bytes)
{
    EXPECT_EQ(blowfishEncipher(builtInKey(), "abc").size(), 8);
    // The explicit length 8 keeps the zero bytes; without it the array would end at the first of
    // them.
    EXPECT_EQ(blowfishEncipher(builtInKey(), "abc"), blowfishEncipher(builtInKey(), QByteArray("abc\0\0\0\0\0", 8)));
    EXPECT_TRUE(blowfishEncipher(builtInKey(), QByteArray()).isEmpty());

    QByteArray padded("secret");
    // Six letters and 26 zeros make the 32 bytes of the field, four cipher blocks.
    padded.append(QByteArray(26, '\0'));
    const QByteArray field = passwordField("secret");
    ASSERT_EQ(field.size(), 32);
    EXPECT_EQ(field.toHex(), pythonHexOut(kBlowfishScript, padded, {"5e6f7081"}).toHex());
}

TEST(G711Encoders, EverySampleMatchesAudioop)
{
    QVector<qint16> all;
    // The counter is an int because a qint16 could never pass 32767 and the loop would not end.
    for (int v = -32768; v <= 32767; ++v)
        all.append(qint16(v));
    QByteArray alaw, ulaw;
    for (qint16 s : all) {
        alaw.append(char(linearToALaw(s)));
        ulaw.append(char(linearToMuLaw(s)));
    }
    const QString script = R"(
import sys, warnings
warnings.simplefilter('ignore')
import audioop
data = sys.stdin.buffer.read()
print((audioop.lin2alaw(data, 2) if sys.argv[1] == 'a' else audioop.lin2ulaw(data, 2)).hex())
)";
    const QByteArray pcm = pcmBytes(all);
    EXPECT_TRUE(alaw == pythonHexOut(script, pcm, {"a"}));
    EXPECT_TRUE(ulaw == pythonHexOut(script, pcm, {"u"}));
    // Spot values of the tables.
    EXPECT_EQ(linearToMuLaw(0), 0xFF);
    EXPECT_EQ(linearToALaw(8), 0xD5);
}

TEST(Dvi4Encoder, CodesAndCarriedStateMatchAudioop)
{
    // A loud tone and a chirp-like ramp, over several frames, so the step
    // index climbs and the state is carried from frame to frame.
    QVector<qint16> samples = toneSamples(8000, 440, 0, 960);
    for (int i = 0; i < 640; ++i)
        samples.append(qint16(((i * i * 7) % 60000) - 30000));
    // Each 640-byte slice is 320 samples. The eight-byte head holds the predictor and step index
    // as they were before the slice was coded, so head is taken from state before lin2adpcm
    // replaces it; the first frame starts from (0, 0).
    const QString script = R"(
import sys, warnings
warnings.simplefilter('ignore')
import audioop
data = sys.stdin.buffer.read()
state = None
out = b''
for i in range(0, len(data), 640):
    if state is None:
        head = (0, 0)
    else:
        head = state
    codes, state = audioop.lin2adpcm(data[i:i + 640], 2, state)
    out += bytes([0, 1, 0x52, 0, head[0] & 0xff, (head[0] >> 8) & 0xff, head[1], 0]) + codes
print(out.hex())
)";
    Dvi4State state;
    QByteArray ours;
    for (int i = 0; i < samples.size(); i += 320) {
        const QByteArray frame = dvi4Frame(samples.mid(i, 320), state);
        // 168 bytes are the 8-byte head plus 320 samples at 4 bits each, 160 bytes.
        ASSERT_EQ(frame.size(), 168);
        ours.append(frame);
    }
    EXPECT_EQ(ours.toHex(), pythonHexOut(script, pcmBytes(samples)).toHex());
}

} // namespace codec_peer_test
