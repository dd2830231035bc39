/*
 * Checks two contracts of media sources: the record passed when one is opened, and the functions
 * that create and destroy a source. For the record, one set of counters is bound into an original,
 * the original is copied, and firing the callbacks of the copies must land in those same counters.
 * The factory and destroy tests use a fake source that reports its destruction through an int
 * owned by the test.
 */
#include <gtest/gtest.h>

#include "FakeMediaSource.h"
#include "IMediaSource.h"

#include <cstring>

namespace media_source_contract_test {

namespace {

// Tallies one hit per callback. The last* fields are written only by the status and notify
// receivers, so they hold the arguments of the latest call.
struct Calls {
    int video = 0, audio = 0, calendar = 0, status = 0, timeTable = 0;
    int recDate = 0, recordTable = 0, reset = 0, notify = 0, snapshot = 0;
    quint64 lastSourceId = 0, lastMask = 0, lastOwner = 0;
    int lastCode = 0, lastKind = 0;
    bool lastTextNull = false;
    quint32 lastNotifyCode = 0;
};

// The lambdas capture c by reference, so the Calls object must outlive info and every copy made
// from it.
void bindAll(MEDIASOURCEINFO &info, Calls &c)
{
    info.videoFrameCallback = [&c](READVSTREAM *) { ++c.video; };
    info.audioFrameCallback = [&c](READASTREAM *) { ++c.audio; };
    info.calendarCallback = [&c](CALENDARDATA *) { ++c.calendar; };
    info.statusCallback = [&c](quint64 id, quint64 mask, int code, const char *text, int kind, quint64 owner) {
        ++c.status;
        c.lastSourceId = id;
        c.lastMask = mask;
        c.lastCode = code;
        c.lastTextNull = text == nullptr;
        c.lastKind = kind;
        c.lastOwner = owner;
    };
    info.timeTableCallback = [&c](TIMETABLEDATA *) { ++c.timeTable; };
    info.recDateInfoCallback = [&c](RECDATEINFO *) { ++c.recDate; };
    info.recordTableInfoCallback = [&c](RECORDTABLEINFO *) { ++c.recordTable; };
    info.sourceResetCallback = [&c]() { ++c.reset; };
    info.notifyCallback = [&c](quint32 code, quint32, int) {
        ++c.notify;
        c.lastNotifyCode = code;
    };
    info.snapshotCallback = [&c](SNAPSHOT *) { ++c.snapshot; };
}

// Fires each callback once and needs all of them bound first. Data pointers are null, so receivers
// must not dereference them.
void fireAll(const MEDIASOURCEINFO &info)
{
    info.videoFrameCallback(nullptr);
    info.audioFrameCallback(nullptr);
    info.calendarCallback(nullptr);
    // Id and owner come from the record itself, so a copy that lost either shows up in
    // lastSourceId or lastOwner. Bit 40 shows that the mask is carried in 64 bits; a 32-bit
    // parameter would deliver 0.
    info.statusCallback(info.sourceId, quint64(1) << 40, SOURCE_STATUS_OPEN_FINISHED, nullptr,
                        SOURCE_KIND_FILE, quint64(reinterpret_cast<quintptr>(info.owner)));
    info.timeTableCallback(nullptr);
    info.recDateInfoCallback(nullptr);
    info.recordTableInfoCallback(nullptr);
    info.sourceResetCallback();
    info.notifyCallback(SOURCE_NOTIFY_SEEK, 40, 1);
    info.snapshotCallback(nullptr);
}

// n is the number of fireAll runs. Exact equality catches a callback that fires twice as well as
// one that is missing.
void expectEachFired(const Calls &c, int n)
{
    EXPECT_EQ(c.video, n);
    EXPECT_EQ(c.audio, n);
    EXPECT_EQ(c.calendar, n);
    EXPECT_EQ(c.status, n);
    EXPECT_EQ(c.timeTable, n);
    EXPECT_EQ(c.recDate, n);
    EXPECT_EQ(c.recordTable, n);
    EXPECT_EQ(c.reset, n);
    EXPECT_EQ(c.notify, n);
    EXPECT_EQ(c.snapshot, n);
}

} // namespace

TEST(MediaSourceInfo, ConstructorLeavesEverythingEmpty)
{
    const MEDIASOURCEINFO info;
    EXPECT_EQ(info.owner, nullptr);
    EXPECT_EQ(info.sourceId, 0u);
    EXPECT_TRUE(info.siteName.isEmpty());
    EXPECT_TRUE(info.path.isEmpty());
    EXPECT_TRUE(info.password.isEmpty());
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.layoutMode, 0);
    EXPECT_EQ(info.startDate, 0);
    EXPECT_EQ(info.startTime, 0);
    EXPECT_EQ(info.endDate, 0);
    EXPECT_EQ(info.endTime, 0);
    EXPECT_EQ(info.channelMask, 0u);
    EXPECT_EQ(info.openParam, 0u);
    EXPECT_EQ(info.deviceFlag, 0);
    for (quint8 b : info.channelFlags)
        ASSERT_EQ(b, 0);
    EXPECT_TRUE(info.videoFrameCallback.empty());
    EXPECT_TRUE(info.audioFrameCallback.empty());
    EXPECT_TRUE(info.calendarCallback.empty());
    EXPECT_TRUE(info.statusCallback.empty());
    EXPECT_TRUE(info.timeTableCallback.empty());
    EXPECT_TRUE(info.recDateInfoCallback.empty());
    EXPECT_TRUE(info.recordTableInfoCallback.empty());
    EXPECT_TRUE(info.sourceResetCallback.empty());
    EXPECT_TRUE(info.notifyCallback.empty());
    EXPECT_TRUE(info.snapshotCallback.empty());
}

// The source copies the record at open and every reader copies it again:
// each copy must reach the site's receivers.
TEST(MediaSourceInfo, CopiesFireTheSameCallbacks)
{
    Calls calls;
    int ownerObject = 0;
    MEDIASOURCEINFO original;
    original.owner = &ownerObject;
    // Top and bottom bits are both set, so narrowing the id to 32 bits would leave 1 and fail the
    // comparison below.
    original.sourceId = 0x8000000000000001ull;
    original.path = QStringLiteral("/rec/ch01.ssf");
    original.channelMask = ~quint64(0);
    original.channelFlags[127] = 2;
    bindAll(original, calls);

    MEDIASOURCEINFO constructed(original);
    MEDIASOURCEINFO assigned;
    assigned = original;
    // Covers a copy of a copy, as a reader's record is one.
    MEDIASOURCEINFO copyOfCopy;
    copyOfCopy = constructed;

    // Rebinding or clearing the original leaves the copies alone.
    original.statusCallback.clear();
    // If the copies shared this target with the original, their video calls would land in the
    // empty lambda and the count would stay 0 instead of 3.
    original.videoFrameCallback = [](READVSTREAM *) {};

    for (const MEDIASOURCEINFO *copy : {&constructed, &assigned, &copyOfCopy}) {
        EXPECT_EQ(copy->path, QStringLiteral("/rec/ch01.ssf"));
        EXPECT_EQ(copy->channelMask, ~quint64(0));
        EXPECT_EQ(copy->channelFlags[127], 2);
        fireAll(*copy);
    }
    // Three copies fired once each into the same Calls give 3 per callback.
    expectEachFired(calls, 3);
    EXPECT_EQ(calls.lastSourceId, 0x8000000000000001ull);
    EXPECT_EQ(calls.lastMask, quint64(1) << 40);
    EXPECT_EQ(calls.lastCode, SOURCE_STATUS_OPEN_FINISHED);
    EXPECT_TRUE(calls.lastTextNull);
    EXPECT_EQ(calls.lastKind, SOURCE_KIND_FILE);
    EXPECT_EQ(calls.lastOwner, quint64(reinterpret_cast<quintptr>(&ownerObject)));
    // Pins the numeric value of SOURCE_NOTIFY_SEEK, which fireAll passes by name.
    EXPECT_EQ(calls.lastNotifyCode, 0xAA060009u);
}

// A refused kind returns false and leaves the caller's pointer as it was. Starting from a non-null
// sentinel makes a factory that clears the output on failure fail too.
TEST(MediaSourceFactory, UnknownKindMakesNothing)
{
    int destroyed = 0;
    FakeMediaSource sentinel(&destroyed);
    for (int kind : {-1, 0, 1, 2, 3, 5, 16, 1000}) {
        SCOPED_TRACE(kind);
        IMediaSource *out = &sentinel;
        EXPECT_FALSE(createMediaSource(&out, 0, kind, SOURCE_KIND_FILE));
        EXPECT_EQ(out, &sentinel);
    }
}

// The counter shows that deleting through the interface pointer reaches the derived destructor,
// exactly once.
TEST(DestroySite, DeletesAMediaSourceThroughTheInterface)
{
    int destroyed = 0;
    IMediaSource *source = new FakeMediaSource(&destroyed);
    EXPECT_TRUE(destroySite(&source));
    EXPECT_EQ(destroyed, 1);
    EXPECT_NE(source, nullptr);  // the caller clears it
    source = nullptr;

    // A null source counts as success and destroys nothing, so the counter stays at 1.
    EXPECT_TRUE(destroySite(&source));
    EXPECT_EQ(destroyed, 1);
    // A null address of the pointer is accepted as well; the cast gives the bare nullptr its type.
    EXPECT_TRUE(destroySite(static_cast<IMediaSource **>(nullptr)));
}

} // namespace media_source_contract_test
