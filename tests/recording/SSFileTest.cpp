// The buffered reader returns exactly the file's bytes, whatever mix of
// read-ahead reads, direct reads and seeks is asked of it.

#include "SSFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <vector>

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
