// The buffered reader returns exactly the file's bytes, whatever mix of
// read-ahead reads, direct reads and seeks is asked of it.

#include "SSFile.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace ssfile_test {

namespace {

QByteArray randomBytes(int size, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(rng());
    return b;
}

QString writeTemp(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("rec.ssf"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return path;
}

} // namespace

TEST(SSFile, RandomReadsAndSeeksReturnTheFileBytes)
{
    QTemporaryDir dir;
    const QByteArray content = randomBytes(9 * 1024 * 1024 + 123, 7);
    SSFile file;
    ASSERT_TRUE(file.open(writeTemp(dir, content)));
    ASSERT_NE(file.handle(), nullptr);
    EXPECT_FALSE(file.handle()->openMode() & QIODevice::WriteOnly);

    std::mt19937 rng(42);
    std::vector<char> buffer(5 * 1024 * 1024 + 1);
    qint64 pos = 0;
    for (int step = 0; step < 400; ++step) {
        const int op = int(rng() % 10);
        if (op == 0) {
            pos = qint64(rng() % uint32_t(content.size() + 10));
            ASSERT_TRUE(file.seek(pos, 0));
        } else if (op == 1) {
            const qint64 back = qMin<qint64>(pos, rng() % 100000);
            ASSERT_TRUE(file.seek(-back, 1));
            pos -= back;
        } else {
            // Mostly small reads, sometimes up to 5 MiB.
            const qint64 length = (rng() % 8 == 0) ? 1 + qint64(rng() % (5 * 1024 * 1024)) : 1 + qint64(rng() % 70000);
            const bool readAhead = op != 2;
            const qint64 got = file.read(buffer.data(), length, readAhead);
            const qint64 expected = qBound<qint64>(0, content.size() - pos, length);
            ASSERT_EQ(got, expected) << "step " << step;
            ASSERT_EQ(QByteArray(buffer.data(), int(got)), content.mid(int(pos), int(got))) << "step " << step;
            pos += got;
        }
        ASSERT_EQ(file.pos(), pos) << "step " << step;
    }
}

TEST(SSFile, EndOfFileAndLargeReads)
{
    QTemporaryDir dir;
    const QByteArray content = randomBytes(4 * 1024 * 1024 + 17, 3);
    SSFile file;
    ASSERT_TRUE(file.open(writeTemp(dir, content)));
    std::vector<char> buffer(content.size() + 100);

    // One unit larger than the buffer: the rest comes from the file.
    ASSERT_EQ(file.read(buffer.data(), 10, true), 10);
    ASSERT_EQ(file.read(buffer.data() + 10, 3 * 1024 * 1024 + 500, true), 3 * 1024 * 1024 + 500);
    const qint64 done = 10 + 3 * 1024 * 1024 + 500;
    EXPECT_EQ(QByteArray(buffer.data(), int(done)), content.left(int(done)));

    const qint64 rest = content.size() - done;
    ASSERT_EQ(file.read(buffer.data(), rest + 50, true), rest);
    EXPECT_EQ(QByteArray(buffer.data(), int(rest)), content.mid(int(done)));
    EXPECT_EQ(file.read(buffer.data(), 10, true), 0);
    EXPECT_EQ(file.read(buffer.data(), 10, false), 0);

    ASSERT_TRUE(file.seek(-5, 2));
    ASSERT_EQ(file.read(buffer.data(), 100, true), 5);
    EXPECT_EQ(QByteArray(buffer.data(), 5), content.right(5));

    EXPECT_FALSE(file.seek(-1, 0));
    EXPECT_EQ(file.read(buffer.data(), -1, true), -1);
}

TEST(SSFile, ClosedAndMissingFiles)
{
    SSFile file;
    char c;
    EXPECT_EQ(file.handle(), nullptr);
    EXPECT_EQ(file.read(&c, 1, true), 0);
    EXPECT_FALSE(file.seek(0));

    QTemporaryDir dir;
    EXPECT_FALSE(file.open(dir.filePath(QStringLiteral("missing.ssf"))));
    EXPECT_EQ(file.handle(), nullptr);

    ASSERT_TRUE(file.open(writeTemp(dir, "abcdef")));
    ASSERT_EQ(file.read(&c, 1, true), 1);
    file.close();
    EXPECT_EQ(file.handle(), nullptr);
    EXPECT_EQ(file.read(&c, 1, true), 0);
}

namespace {

// Reads that fail with a read error (not the end of the file) some times in
// a row, as from a disk or network share that stalls for a moment on a busy
// machine; -1 failures: every read fails until told otherwise.
class StallingFile : public SSFile
{
public:
    std::atomic<int> failures{0};
    std::atomic<int> calls{0};

protected:
    qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset) override
    {
        ++calls;
        int left = failures.load();
        if (left != 0) {
            if (left > 0)
                failures.store(left - 1);
            errno = EIO;
            return -1;
        }
        return SSFile::systemRead(to, length, spare, spareLength, offset);
    }
};

struct StallCase {
    const char *name;
    qint64 length;   // bytes asked for; 0: a peek of 64 bytes
    bool readAhead;
    int failures;
};

} // namespace

// A read error that passes is no end of the recording: the read comes back
// with the file's bytes, as if nothing had happened.
TEST(SSFile, AReadErrorThatPassesReturnsTheBytes)
{
    QTemporaryDir dir;
    const QByteArray content = randomBytes(2 * 1024 * 1024 + 77, 11);
    const QString path = writeTemp(dir, content);
    const StallCase cases[] = {
        {"small read-ahead read, one failure", 300, true, 1},
        {"small read-ahead read, failures in a row", 300, true, 6},
        {"large read-ahead read", 600 * 1024, true, 3},
        {"direct read", 5000, false, 3},
        {"peek", 0, true, 3},
    };
    for (const StallCase &c : cases) {
        SCOPED_TRACE(c.name);
        StallingFile file;
        ASSERT_TRUE(file.open(path));
        std::vector<char> buffer(size_t(qMax<qint64>(c.length, 1000)));
        // A little way in, with bytes already buffered or not.
        ASSERT_EQ(file.read(buffer.data(), 1000, c.readAhead), 1000);
        ASSERT_TRUE(file.seek(12345));
        file.failures = c.failures;
        if (c.length == 0) {
            const char *head = file.peek(64, c.readAhead);
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(QByteArray(head, 64), content.mid(12345, 64));
            EXPECT_EQ(file.pos(), 12345);
        } else {
            ASSERT_EQ(file.read(buffer.data(), c.length, c.readAhead), c.length);
            EXPECT_EQ(QByteArray(buffer.data(), int(c.length)), content.mid(12345, int(c.length)));
            EXPECT_EQ(file.pos(), 12345 + c.length);
        }
        EXPECT_EQ(file.failures, 0);
    }
}

// A read error that lasts ends the read short, as before, after one wait:
// the reads after it fail at once until one succeeds, and the position stays
// where the bytes stopped, so a read that works again goes on from there.
TEST(SSFile, AReadErrorThatLastsIsWaitedForOnce)
{
    QTemporaryDir dir;
    const QByteArray content = randomBytes(512 * 1024, 13);
    StallingFile file;
    ASSERT_TRUE(file.open(writeTemp(dir, content)));
    std::vector<char> buffer(4096);
    ASSERT_EQ(file.read(buffer.data(), 100, true), 100);
    ASSERT_TRUE(file.seek(200000));

    file.failures = -1;
    file.calls = 0;
    EXPECT_EQ(file.read(buffer.data(), 100, true), 0);
    EXPECT_GT(file.calls, 1);   // tried again before giving up
    EXPECT_EQ(file.pos(), 200000);
    file.calls = 0;
    EXPECT_EQ(file.read(buffer.data(), 100, false), 0);
    EXPECT_EQ(file.peek(16, true), nullptr);
    EXPECT_EQ(file.calls, 2);   // once each, no new wait

    file.failures = 0;
    ASSERT_EQ(file.read(buffer.data(), 100, true), 100);
    EXPECT_EQ(QByteArray(buffer.data(), 100), content.mid(200000, 100));

    // Once reads work again, a new spell of errors is waited for again.
    ASSERT_TRUE(file.seek(300000));
    file.failures = 4;
    ASSERT_EQ(file.read(buffer.data(), 100, true), 100);
    EXPECT_EQ(QByteArray(buffer.data(), 100), content.mid(300000, 100));
}

} // namespace ssfile_test
