/*
 * Tests Blowfish decryption at three levels: a CBlowfish object with its own key, the free
 * functions that read the shared key in cipherkeys, and the in-place prefix variant. Expected
 * plaintext comes from fixed vectors, from a Python script run as a child process, or from a
 * second decryption that must agree. Because the shared key is process-wide state, tests that
 * change it hold a guard that puts it back, and other tests rely on finding the default there. The
 * last test changes that key while four threads decrypt.
 */
#include <gtest/gtest.h>

#include "Blowfish.h"
#include "CipherKeys.h"
#include "TestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace blowfish_test {

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Restores the built-in key however a test ends.
struct BlowfishKeyGuard {
    // Copied when the guard is constructed, so the guard must be declared before the first
    // setBlowfishKey call in a test.
    QByteArray saved = cipherkeys::blowfishKey();
    ~BlowfishKeyGuard() { cipherkeys::setBlowfishKey(saved); }
};

// One line of the script's output; ourKey is the key before zero completion, so CBlowfish has to
// do that step itself.
struct PythonCase {
    QByteArray ourKey;
    QByteArray plain;
    QByteArray cipher;
};

// Python's Blowfish enciphers random 32-byte fields. Keys whose length is not a
// multiple of 4 are given to Python completed with zero bytes: that is how our
// key schedule reads them.
std::vector<PythonCase> pythonCases()
{
    // The expression -len(key) % 4 gives the missing bytes: 3 for a 5-byte key, 0 for an 8-byte
    // one. Eight keys with three plaintexts each print 24 lines, and 32 bytes are four whole
    // blocks, so ECB needs no padding.
    const QString script = QStringLiteral(R"(
import os, warnings
warnings.simplefilter('ignore')
try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import Blowfish
except ImportError:
    from cryptography.hazmat.primitives.ciphers.algorithms import Blowfish
from cryptography.hazmat.primitives.ciphers import Cipher, modes
keys = [bytes.fromhex('5e6f7081')] + [os.urandom(n) for n in (5, 6, 7, 8, 9, 16, 56)]
for key in keys:
    padded = key + b'\0' * (-len(key) % 4)
    for _ in range(3):
        plain = os.urandom(32)
        enc = Cipher(Blowfish(padded), modes.ECB()).encryptor()
        print(key.hex(), plain.hex(), (enc.update(plain) + enc.finalize()).hex())
)");
    const testsupport::ProcessResult r = testsupport::runPython(script);
    EXPECT_EQ(r.exitCode, 0) << r.standardError.constData();
    std::vector<PythonCase> cases;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // The output ends in a newline, so the last split element is empty and yields one field;
        // the size check drops it.
        if (f.size() == 3)
            cases.push_back({QByteArray::fromHex(f[0]), QByteArray::fromHex(f[1]), QByteArray::fromHex(f[2])});
    }
    // Without this count, a script that printed nothing would give an empty list and the caller's
    // loop would pass untested. It is EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(cases.size(), 24u);
    return cases;
}

} // namespace

TEST(Blowfish, DecryptsPublishedVectors)
{
    struct Vector {
        const char *key, *plain, *cipher;
    };
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
    };
    for (const Vector &v : vectors) {
        SCOPED_TRACE(v.key);
        const CBlowfish bf(hex(v.key));
        ASSERT_TRUE(bf.isValid());
        EXPECT_EQ(bf.decrypt(hex(v.cipher)).toHex().toUpper(), QByteArray(v.plain));

        const QByteArray c = hex(v.cipher);
        // Blocks are read as two big-endian words: 4EF997456198DD78 becomes left 0x4EF99745 and
        // right 0x6198DD78. The uint8_t casts stop a signed char of 0x80 or more from spreading
        // its sign bits over the other bytes.
        uint32_t left = (uint8_t(c[0]) << 24) | (uint8_t(c[1]) << 16) | (uint8_t(c[2]) << 8) | uint8_t(c[3]);
        uint32_t right = (uint8_t(c[4]) << 24) | (uint8_t(c[5]) << 16) | (uint8_t(c[6]) << 8) | uint8_t(c[7]);
        bf.decryptBlock(left, right);
        const QByteArray p = hex(v.plain);
        EXPECT_EQ(left, (uint32_t(uint8_t(p[0])) << 24) | (uint8_t(p[1]) << 16) | (uint8_t(p[2]) << 8) | uint8_t(p[3]));
        EXPECT_EQ(right, (uint32_t(uint8_t(p[4])) << 24) | (uint8_t(p[5]) << 16) | (uint8_t(p[6]) << 8) | uint8_t(p[7]));
    }
}

TEST(Blowfish, InvertsPythonEncryptionIncludingOddKeyLengths)
{
    const QByteArray builtIn = hex("5e6f7081");
    for (const PythonCase &c : pythonCases()) {
        SCOPED_TRACE(c.ourKey.toHex().constData());
        const CBlowfish bf(c.ourKey);
        ASSERT_TRUE(bf.isValid());
        EXPECT_EQ(bf.decrypt(c.cipher), c.plain);
        // The shared-key functions below take no key, so they can only be checked against the
        // three cases made with the default one.
        if (c.ourKey != builtIn)
            continue;
        EXPECT_EQ(blowfishDecrypt(c.cipher), c.plain);

        // A key frame: only its first 32 bytes are enciphered.
        QByteArray frame = c.cipher + QByteArray("tail of the frame");
        ASSERT_TRUE(blowfishDecryptPrefix(reinterpret_cast<uint8_t *>(frame.data()), size_t(frame.size())));
        EXPECT_EQ(frame, c.plain + QByteArray("tail of the frame"));
    }
}

TEST(Blowfish, OutputLengthIsRoundedUpToWholeBlocks)
{
    const CBlowfish bf(hex("5e6f7081"));
    const QByteArray input = QByteArray::fromHex("00112233445566778899aabbccddeeff"
                                                 "0123456789abcdef0123456789abcdef55");
    for (int size : {0, 1, 7, 8, 9, 32, 33}) {
        SCOPED_TRACE(size);
        const QByteArray part = input.left(size);
        const QByteArray out = bf.decrypt(part);
        // Sizes 1 to 8 give 8 bytes, 9 gives 16, 33 gives 40, and empty input stays empty. In the
        // padding below, the outer modulo turns 8 into 0, so a 32-byte input gains no extra block.
        EXPECT_EQ(out.size(), (size + 7) / 8 * 8);
        // The short last block is deciphered as if completed with zero bytes.
        EXPECT_EQ(out, bf.decrypt(part + QByteArray((8 - size % 8) % 8, '\0')));
    }
}

TEST(Blowfish, RefusesShortKeys)
{
    for (const QByteArray &key : {QByteArray(), hex("5e"), hex("5e6f70")}) {
        const CBlowfish bf(key);
        EXPECT_FALSE(bf.isValid());
        EXPECT_TRUE(bf.decrypt(QByteArray(32, 'x')).isEmpty());
    }
    // A rejected key also discards the earlier good one: the object turns invalid instead of
    // decrypting with the old schedule, until setKey succeeds again.
    CBlowfish bf(hex("5e6f7081"));
    EXPECT_FALSE(bf.setKey(hex("010203")));
    EXPECT_FALSE(bf.isValid());
    EXPECT_TRUE(bf.decrypt(QByteArray(8, 'x')).isEmpty());
    EXPECT_TRUE(bf.setKey(hex("F0E1D2C3")));
    EXPECT_EQ(bf.decrypt(hex("BE1E639408640F05")), hex("FEDCBA9876543210"));

    BlowfishKeyGuard guard;
    // The two-byte key shows up as a failure only on decryption: empty output from one function,
    // false and an unchanged buffer from the other.
    cipherkeys::setBlowfishKey(hex("0102"));
    EXPECT_TRUE(blowfishDecrypt(QByteArray(32, 'x')).isEmpty());
    QByteArray frame(40, 'x');
    EXPECT_FALSE(blowfishDecryptPrefix(reinterpret_cast<uint8_t *>(frame.data()), size_t(frame.size())));
    EXPECT_EQ(frame, QByteArray(40, 'x'));
}

TEST(Blowfish, PrefixRefusesInputShorterThanTheField)
{
    struct Case {
        int size;
        size_t count;
        bool ok;
    };
    // A count must fit in the buffer and be a multiple of 8, so 12 is refused even with 40 bytes
    // available, while 0 succeeds and changes nothing.
    const Case cases[] = {{31, 32, false}, {0, 32, false}, {32, 32, true}, {16, 8, true},
                          {40, 12, false}, {8, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.count);
        QByteArray buffer(c.size, '\x5a');
        const QByteArray before = buffer;
        EXPECT_EQ(blowfishDecryptPrefix(reinterpret_cast<uint8_t *>(buffer.data()), size_t(buffer.size()), c.count),
                  c.ok);
        // After a refusal this is 0, so the whole buffer is compared with its earlier content; for
        // 16 bytes with count 8, the last 8 must be unchanged.
        const int touched = c.ok ? int(c.count) : 0;
        EXPECT_EQ(buffer.mid(touched), before.mid(touched));
        EXPECT_EQ(buffer.left(touched), blowfishDecrypt(before.left(touched)));
    }
    EXPECT_FALSE(blowfishDecryptPrefix(nullptr, 0, 32));
}

TEST(Blowfish, FollowsTheKeySettingAcrossThreads)
{
    BlowfishKeyGuard guard;
    const QByteArray keyA = hex("5e6f7081");
    const QByteArray keyB = hex("0011223344556677");
    const QByteArray field = QByteArray::fromHex("8899aabbccddeeff0011223344556677"
                                                 "0123456789abcdeffedcba9876543210");
    // Both references come from objects with explicit keys, so they do not depend on the shared
    // setting under test.
    const QByteArray plainA = CBlowfish(keyA).decrypt(field);
    const QByteArray plainB = CBlowfish(keyB).decrypt(field);
    ASSERT_NE(plainA, plainB);

    cipherkeys::setBlowfishKey(keyB);
    EXPECT_EQ(blowfishDecrypt(field), plainB);
    cipherkeys::setBlowfishKey(keyA);
    EXPECT_EQ(blowfishDecrypt(field), plainA);

    // Decode threads keep deciphering while the setting changes.
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                // The copy shares its bytes with field until the non-const data() call detaches
                // it, so each thread writes to its own buffer.
                QByteArray frame = field;
                blowfishDecryptPrefix(reinterpret_cast<uint8_t *>(frame.data()), size_t(frame.size()));
                // Either key is acceptable, as the switch may fall before or after the call; a
                // mixture of both is not. A refused call leaves the ciphertext in place and is
                // counted here too.
                if (frame != plainA && frame != plainB)
                    ++wrong;
                ++done;
            }
        });
    }
    // Runs until the workers together finish 2000 frames, however many key switches that takes;
    // even i sets keyB, odd i sets keyA.
    for (int i = 0; done.load() < 2000; ++i) {
        cipherkeys::setBlowfishKey(i % 2 ? keyA : keyB);
        std::this_thread::yield();
    }
    // Must come before the joins, since the workers loop until they see it. Joining here also
    // keeps the locals they captured by reference alive long enough.
    stop = true;
    for (std::thread &w : workers)
        w.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace blowfish_test
