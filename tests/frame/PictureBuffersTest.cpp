// Spare pixel buffers of the page's picture copies: what comes back is taken
// again, never while another holder still reads it, and never without bound.

#include "PictureBuffers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace picture_buffers_test {

TEST(PictureBuffers, AGivenBufferServesTheNextTakeOfItsSizeOnly)
{
    PictureBuffers buffers;
    QByteArray first = buffers.take(4096);
    ASSERT_EQ(first.size(), 4096);
    const char *pixels = first.constData();
    buffers.give(std::move(first));
    EXPECT_EQ(buffers.spareCount(), 1);

    const QByteArray other = buffers.take(2048);
    EXPECT_EQ(other.size(), 2048);
    EXPECT_NE(other.constData(), pixels);
    EXPECT_EQ(buffers.spareCount(), 1);

    const QByteArray again = buffers.take(4096);
    EXPECT_EQ(again.constData(), pixels);
    EXPECT_EQ(buffers.spareCount(), 0);
    EXPECT_EQ(buffers.spareBytes(), 0);
}

// A still or a tick that shares the bytes keeps them as they were: the next
// copy must not write over them.
TEST(PictureBuffers, ABufferSomethingElseStillHoldsIsNotKept)
{
    PictureBuffers buffers;
    QByteArray copy = buffers.take(16);
    copy.fill('a');
    const QByteArray kept = copy;
    buffers.give(std::move(copy));
    EXPECT_EQ(buffers.spareCount(), 0);

    QByteArray next = buffers.take(16);
    next.fill('b');
    EXPECT_NE(next.constData(), kept.constData());
    EXPECT_EQ(kept, QByteArray(16, 'a'));

    // Nor bytes that belong to someone else.
    static const char outside[16] = {};
    buffers.give(QByteArray::fromRawData(outside, sizeof outside));
    EXPECT_EQ(buffers.spareCount(), 0);
}

// Spares past a bound go at the next take, on the taking thread: where they
// come back, nothing is freed.
TEST(PictureBuffers, PastEitherBoundTheOldestSparesGoAtTheNextTakeAndClearDropsTheRest)
{
    struct Case {
        int mostBuffers;
        qint64 mostBytes;
        int given;
        int size;
        int kept;
    };
    const Case cases[] = {
        {3, 1 << 20, 5, 100, 3},     // by count
        {100, 250, 5, 100, 2},      // by bytes
        {100, 50, 2, 100, 0},       // larger than every bound: never kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mostBuffers << " buffers, " << c.mostBytes << " bytes");
        PictureBuffers buffers(c.mostBuffers, c.mostBytes);
        std::vector<const char *> given;
        for (int i = 0; i < c.given; ++i) {
            QByteArray b(c.size, Qt::Uninitialized);
            given.push_back(b.constData());
            buffers.give(std::move(b));
        }
        // A take of another size leaves the spares within the bounds.
        EXPECT_FALSE(buffers.take(c.size + 1).isNull());
        EXPECT_EQ(buffers.spareCount(), c.kept);
        EXPECT_EQ(buffers.spareBytes(), qint64(c.kept) * c.size);
        // The newest stayed: the first take has the last one given.
        if (c.kept > 0) {
            EXPECT_EQ(buffers.take(c.size).constData(), given.back());
        }
        buffers.clear();
        EXPECT_EQ(buffers.spareCount(), 0);
        EXPECT_EQ(buffers.spareBytes(), 0);
    }
}

// Decode threads take while the GUI thread gives: every buffer is whole and
// held by one side at a time.
TEST(PictureBuffers, TakersAndAGiverOnOtherThreads)
{
    PictureBuffers buffers(8);
    std::vector<std::thread> takers;
    for (int t = 0; t < 4; ++t) {
        takers.emplace_back([&buffers, t] {
            for (int i = 0; i < 2000; ++i) {
                QByteArray b = buffers.take(256);
                ASSERT_EQ(b.size(), 256);
                b.fill(char('a' + t));
                ASSERT_EQ(b.count(char('a' + t)), 256);
                buffers.give(std::move(b));
            }
        });
    }
    for (std::thread &t : takers)
        t.join();
    // At most one past the bound: each taker gives back after its take.
    EXPECT_LE(buffers.spareCount(), 8 + 4);
}

} // namespace picture_buffers_test
