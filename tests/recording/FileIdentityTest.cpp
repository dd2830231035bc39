// The open recording's identity: bytes written over it in place are never
// returned as its bytes, while a file that grows reads on; a handle that
// stays dead is replaced by opening the path again.

#include "SSFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <unistd.h>

namespace file_identity_test {
namespace {

// The sequence of std::mt19937 is fixed by the standard, so a seed gives the same bytes on each
// run. Two seeds give two files of equal size and different content, which only their bytes can
// tell apart.
QByteArray patterned(int size, unsigned seed)
{
    std::mt19937 r(seed);
    QByteArray out(size, '\0');
    for (char &c : out)
        c = char(r());
    return out;
}

// The mode decides what happens to the file already there: plain WriteOnly empties it first,
// Append keeps it and adds to its end. The QFile goes out of scope on return, which flushes its
// buffer, so the bytes are in the file before the caller goes on.
bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    return f.open(mode) && f.write(bytes) == bytes.size();
}

// Every read through the handle open when `dead` was set fails; handles
// opened after it read.
class DyingHandle : public SSFile
{
public:
    std::atomic<const QFile *> dead{nullptr};

protected:
    qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset) override
    {
        // The handle is told by its address, so reads through a QFile at another address go to the
        // real read. The null test comes first: with nothing marked dead, a null handle() would
        // otherwise compare equal and fail.
        if (dead.load() != nullptr && dead.load() == handle())
            return -1;
        return SSFile::systemRead(to, length, spare, spareLength, offset);
    }
};

} // namespace

TEST(FileIdentity, BytesWrittenOverTheOpenFileAreNotReturnedAndAGrownFileReadsOn)
{
    constexpr int HEAD = 4096;
    constexpr int SIZE = 1024 * 1024;
    const QByteArray own = patterned(SIZE, 1);
    const QByteArray other = patterned(SIZE, 2);
    // Each case opens the file, reads the first 262144 of 1048576 bytes, changes the file and
    // reads on. A grown file gives all 1048576 bytes though it held 524288 when opened, a cut one
    // ends at 524288 without being told changed, and foreign bytes in place stop the reading at
    // the 262144 already read.
    const struct {
        const char *name;
        int keep;        // the file holds this much when opened
        enum { Grow, OtherInPlace, SameInPlace, Cut } change;
        bool changed;    // told changed
        int readable;    // bytes read in all
    } cases[] = {
        {"grown", SIZE / 2, decltype(cases[0].change)::Grow, false, SIZE},
        {"another file's bytes in place", SIZE, decltype(cases[0].change)::OtherInPlace, true, SIZE / 4},
        {"its own bytes written again", SIZE, decltype(cases[0].change)::SameInPlace, false, SIZE},
        {"cut", SIZE, decltype(cases[0].change)::Cut, false, SIZE / 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.ssf"));
        ASSERT_TRUE(writeFile(path, own.left(c.keep)));
        SSFile file;
        ASSERT_TRUE(file.open(path));
        ASSERT_TRUE(file.keepHead(HEAD));
        // A quarter read, without read-ahead: nothing more is buffered.
        QByteArray got(SIZE, '\0');
        ASSERT_EQ(file.read(got.data(), SIZE / 4, false), SIZE / 4);
        switch (c.change) {
        case decltype(c.change)::Grow:
            // The second half of the same pattern is added, so the file ends up equal to `own` and
            // the final comparison covers the added part too.
            ASSERT_TRUE(writeFile(path, own.mid(c.keep), QIODevice::WriteOnly | QIODevice::Append));
            break;
        case decltype(c.change)::OtherInPlace:
            // Truncating keeps the file itself and replaces its content, so the open handle now
            // leads to the foreign bytes. Their number is the same as before, so the size gives
            // nothing away.
            ASSERT_TRUE(writeFile(path, other, QIODevice::WriteOnly | QIODevice::Truncate));
            break;
        case decltype(c.change)::SameInPlace:
            ASSERT_TRUE(writeFile(path, own, QIODevice::WriteOnly | QIODevice::Truncate));
            break;
        case decltype(c.change)::Cut:
            ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), SIZE / 2), 0);
            break;
        }
        qint64 total = SIZE / 4;
        for (;;) {
            // The length is capped so that a piece never runs past the buffer. From 262144 on, a
            // full file takes at least 12 pieces of 65536 bytes; zero or a failure ends the loop.
            const qint64 n = file.read(got.data() + total, qMin<qint64>(64 * 1024, SIZE - total), true);
            if (n <= 0)
                break;
            total += n;
        }
        EXPECT_EQ(total, c.readable);
        EXPECT_EQ(file.changed(), c.changed);
        // Only the part that was read is compared, since the buffer beyond it still holds its zero
        // bytes.
        EXPECT_EQ(got.left(int(total)), own.left(int(total))) << "bytes that are not the file's";
    }
}

TEST(FileIdentity, AFileReplacedWhileClosedIsKnownWhenOpenedAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ssf"));
    ASSERT_TRUE(writeFile(path, patterned(10000, 1)));
    SSFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.keepHead(512));
    file.close();
    ASSERT_TRUE(file.open(path));
    EXPECT_TRUE(file.keepHead(512)) << "the same file";
    file.close();
    ASSERT_TRUE(QFile::remove(path));
    // The new file has the same name and the same 10000 bytes of length, so only its content can
    // give it away to keepHead.
    ASSERT_TRUE(writeFile(path, patterned(10000, 2)));
    ASSERT_TRUE(file.open(path));
    EXPECT_FALSE(file.keepHead(512));
    EXPECT_TRUE(file.changed());
    char c;
    // After the mismatch the reading gives nothing at all, not even one byte of the other file.
    EXPECT_EQ(file.read(&c, 1, false), 0);
}

TEST(FileIdentity, AHandleThatStaysDeadIsReplacedByOpeningThePathAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ssf"));
    const QByteArray own = patterned(200000, 3);
    ASSERT_TRUE(writeFile(path, own));
    DyingHandle file;
    file.setWaitOnError(false);
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.keepHead(512));
    QByteArray got(own.size(), '\0');
    ASSERT_EQ(file.read(got.data(), 1000, false), 1000);
    // Marked after 1000 good bytes, so that the reopened file has a position to come back to.
    file.dead = file.handle();
    EXPECT_LT(file.read(got.data() + 1000, 1000, false), 1000);
    EXPECT_FALSE(file.readsAgain()) << "the same handle stays dead";
    // Reopening has to bring a new handle, find the same head and keep the position; the read
    // below then asks for the remaining 199000 bytes and completes `own` without a gap or a
    // repeat.
    ASSERT_TRUE(file.reopens());
    EXPECT_FALSE(file.changed());
    EXPECT_EQ(file.pos(), 1000);
    ASSERT_EQ(file.read(got.data() + 1000, own.size() - 1000, false), own.size() - 1000);
    EXPECT_EQ(got, own);
}

} // namespace file_identity_test
