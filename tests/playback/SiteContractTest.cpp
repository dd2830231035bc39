/*
 * Checks the plain contracts that the playback code relies on, without opening a recording:
 * default values and copying of SITEINFO and EVENTDATA, createSite's refusal of unknown kinds, and
 * destroySite. The callback tests pair two helpers around a shared Calls tally. bindAll installs
 * counting handlers, the record is copied, and fireAll then invokes the copy's handlers so the
 * tally shows what they reached. The ownership tests count destructor runs through a counter that
 * lives outside the object being deleted.
 */
#include <gtest/gtest.h>

#include "EventData.h"
#include "FakeSite.h"
#include "ISite.h"

namespace site_contract_test {

namespace {

// Plain ints are enough because the handlers run synchronously on the test's own thread.
struct Calls {
    int calendar = 0, status = 0, timeTable = 0, audio = 0, event = 0, video = 0;
    int recDate = 0, recordTable = 0, snapshot = 0, channelError = 0;
    int lastCode = 0;
    bool lastCapture = false;
    quint64 lastKey = 0;
};

// The handlers capture c by reference, and copies of info carry that reference along, so c must
// outlive the record and its copies.
void bindAll(SITEINFO &info, Calls &c)
{
    info.calendarDataCallback = [&c]() { ++c.calendar; };
    info.statusCallback = [&c](quint64, quint64, int code, const char *, int, quint64) {
        ++c.status;
        c.lastCode = code;
    };
    info.timeTableDataCallback = [&c](quint64 key) {
        ++c.timeTable;
        c.lastKey = key;
    };
    info.audioCallback = [&c](AUDIODATA *) { ++c.audio; };
    info.eventCallback = [&c](EVENTDATA *) { ++c.event; };
    info.videoCallback = [&c](PUSHVIDEO *, bool isCapture) {
        ++c.video;
        c.lastCapture = isCapture;
    };
    info.recDateInfoCallback = [&c](RECDATEINFO *) { ++c.recDate; };
    info.recordTableInfoCallback = [&c](RECORDTABLEINFO *) { ++c.recordTable; };
    info.snapshotCallback = [&c](SNAPSHOT *) { ++c.snapshot; };
    info.channelErrorCallback = [&c](CHANNEL_ERROR *) { ++c.channelError; };
}

// Needs a record that bindAll has filled. Null records are fine here because those handlers only
// count and never dereference their argument. Code 17 and capture true differ from the tally's
// starting 0 and false, so a lost argument shows up.
void fireAll(const SITEINFO &info)
{
    info.calendarDataCallback();
    info.statusCallback(info.siteKey, 1, 17, "/rec/a.ssf", 16, 0);
    info.timeTableDataCallback(info.siteKey);
    info.audioCallback(nullptr);
    info.eventCallback(nullptr);
    info.videoCallback(nullptr, true);
    info.recDateInfoCallback(nullptr);
    info.recordTableInfoCallback(nullptr);
    info.snapshotCallback(nullptr);
    info.channelErrorCallback(nullptr);
}

} // namespace

TEST(SiteInfo, ConstructorDefaults)
{
    const SITEINFO info;
    EXPECT_EQ(info.owner, nullptr);
    EXPECT_EQ(info.siteKey, 0u);
    EXPECT_TRUE(info.siteName.isEmpty());
    EXPECT_TRUE(info.siteAddress.isEmpty());
    EXPECT_TRUE(info.password.isEmpty());
    EXPECT_EQ(info.siteKind, 0);
    EXPECT_EQ(info.layoutMode, 0);
    EXPECT_EQ(info.startDate, 0);
    EXPECT_EQ(info.startTime, 0);
    EXPECT_EQ(info.endDate, 0);
    EXPECT_EQ(info.channelMask, 0u);
    EXPECT_EQ(info.channelIndex, 0u);
    EXPECT_EQ(info.cameraCount, 0);
    EXPECT_EQ(info.convertMode, 0);
    EXPECT_EQ(info.siteNumber, -1);
    EXPECT_EQ(info.sparePort, 9090);
    // ASSERT ends the test at the first wrong byte instead of reporting each entry of the array.
    for (quint8 b : info.streamType)
        ASSERT_EQ(b, 0);
    EXPECT_TRUE(info.calendarDataCallback.empty());
    EXPECT_TRUE(info.statusCallback.empty());
    EXPECT_TRUE(info.timeTableDataCallback.empty());
    EXPECT_TRUE(info.audioCallback.empty());
    EXPECT_TRUE(info.eventCallback.empty());
    EXPECT_TRUE(info.videoCallback.empty());
    EXPECT_TRUE(info.recDateInfoCallback.empty());
    EXPECT_TRUE(info.recordTableInfoCallback.empty());
    EXPECT_TRUE(info.snapshotCallback.empty());
    EXPECT_TRUE(info.channelErrorCallback.empty());
}

// The site keeps its own copy and the display frame copies records it keeps
// for reconnection: the copies must reach the same receivers.
TEST(SiteInfo, CopiesFireTheSameCallbacks)
{
    Calls calls;
    SITEINFO original;
    // Bits above the low 32 are set, so a key narrowed to 32 bits on its way to the callback would
    // arrive as 7 and fail the last check.
    original.siteKey = 0xFFFFFFFF00000007ull;
    original.siteAddress = QStringLiteral("/rec/day/ch01.ssf");
    original.channelMask = quint64(1) << 63;
    original.streamType.fill(2);
    bindAll(original, calls);

    SITEINFO constructed(original);
    SITEINFO assigned;
    // Gives the target a value of its own first: reading -1 later proves that assignment overwrote
    // the 5 with the original's default.
    assigned.siteNumber = 5;
    assigned = original;

    // Changed only after both copies exist. A copy that still shared these slots would have no
    // video handler to call and would leave the status count at 0.
    original.videoCallback.clear();
    original.statusCallback = [](quint64, quint64, int, const char *, int, quint64) {};

    for (const SITEINFO *copy : {&constructed, &assigned}) {
        EXPECT_EQ(copy->siteAddress, QStringLiteral("/rec/day/ch01.ssf"));
        EXPECT_EQ(copy->channelMask, quint64(1) << 63);
        EXPECT_EQ(copy->streamType[127], 2);
        EXPECT_EQ(copy->siteNumber, -1);
        fireAll(*copy);
    }
    // Two copies, each fired once, give 2; the original itself is never fired.
    EXPECT_EQ(calls.calendar, 2);
    EXPECT_EQ(calls.status, 2);
    EXPECT_EQ(calls.timeTable, 2);
    EXPECT_EQ(calls.audio, 2);
    EXPECT_EQ(calls.event, 2);
    EXPECT_EQ(calls.video, 2);
    EXPECT_EQ(calls.recDate, 2);
    EXPECT_EQ(calls.recordTable, 2);
    EXPECT_EQ(calls.snapshot, 2);
    EXPECT_EQ(calls.channelError, 2);
    EXPECT_EQ(calls.lastCode, 17);
    EXPECT_TRUE(calls.lastCapture);
    EXPECT_EQ(calls.lastKey, 0xFFFFFFFF00000007ull);
}

TEST(SiteFactory, UnknownKindMakesNothing)
{
    // A real, non-null address lets the test notice both a created site and an output pointer
    // reset to null on failure.
    FakeSite sentinel;
    for (int kind : {-1, 0, 1, 3, 4, 16, 1000}) {
        SCOPED_TRACE(kind);
        ISite *out = &sentinel;
        EXPECT_FALSE(createSite(&out, kind, 0, 0));
        EXPECT_EQ(out, &sentinel);
    }
}

TEST(DestroySite, DeletesASiteThroughTheInterface)
{
    std::atomic<int> destroyed{0};
    // The site reports its destruction through this counter, which must therefore outlive it.
    ISite *site = new FakeSite(&destroyed);
    EXPECT_TRUE(destroySite(&site));
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_NE(site, nullptr);  // the caller clears it
    // Without this the next call would delete the same site again; with null it succeeds and the
    // count stays at 1.
    site = nullptr;

    EXPECT_TRUE(destroySite(&site));
    EXPECT_EQ(destroyed.load(), 1);
    // The cast supplies the interface type, which a bare nullptr gives the template no way to
    // deduce.
    EXPECT_TRUE(destroySite(static_cast<ISite **>(nullptr)));
}

// Any interface with a virtual destructor goes through the same function
// (decoders and export writers are released this way too).
TEST(DestroySite, WorksForAnyVirtualInterface)
{
    struct IThing {
        // Deletion happens through IThing, so ~Thing, and with it the count, is reached only
        // because this destructor is virtual.
        virtual ~IThing() = default;
    };
    struct Thing : IThing {
        explicit Thing(int *n) : count(n) {}
        ~Thing() override { ++*count; }
        int *count;
    };
    int destroyed = 0;
    IThing *thing = new Thing(&destroyed);
    EXPECT_TRUE(destroySite(&thing));
    EXPECT_EQ(destroyed, 1);
}

TEST(EventData, ConstructorDefaults)
{
    const EVENTDATA event;
    EXPECT_EQ(event.siteKey, 0u);
    EXPECT_EQ(event.kind, 0);
    // Unset is -1 for these four fields but 0 for siteKey and kind, so a test for "not filled in"
    // differs by field.
    EXPECT_EQ(event.eventCode, -1);
    EXPECT_EQ(event.channel, -1);
    EXPECT_EQ(event.objectId, -1);
    EXPECT_EQ(event.eventDateTime, -1);
    EXPECT_EQ(event.payload, nullptr);
    EXPECT_FALSE(event.payloadOwned);
    EXPECT_TRUE(event.metadata.items.isEmpty());
}

// A copy of an event that owns its payload points at the block but must not
// free it a second time.
TEST(EventData, CopyNeverOwnsThePayload)
{
    // On the heap so that it can be destroyed before the two copies, which live until the end of
    // the test.
    auto *original = new EVENTDATA;
    original->kind = 3;
    original->mac = "00:11:22:33:44:55";
    original->payload = new quint8[16]();
    // Hands the block to the original's destructor; the test never frees it directly.
    original->payloadOwned = true;
    XML_EVENT_ITEM item;
    // 41.5 is exact in binary floating point, so the copies can be compared for plain equality.
    item.thermalMax = 41.5f;
    original->metadata.items.append(item);

    EVENTDATA copy(*original);
    EVENTDATA assigned;
    assigned = *original;
    for (const EVENTDATA *e : {&copy, &assigned}) {
        EXPECT_EQ(e->kind, 3);
        EXPECT_EQ(e->mac, "00:11:22:33:44:55");
        // The block is shared, not duplicated, so a copy's payload may be read only while the
        // original is alive.
        EXPECT_EQ(e->payload, original->payload);
        EXPECT_FALSE(e->payloadOwned);
        // ASSERT, because indexing an empty list on the next line would be invalid.
        ASSERT_EQ(e->metadata.items.size(), 1);
        EXPECT_EQ(e->metadata.items[0].thermalMax, 41.5f);
    }
    delete original;  // frees the block once; the copies' destructors must not
}

} // namespace site_contract_test
