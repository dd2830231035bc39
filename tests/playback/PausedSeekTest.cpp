// A seek while paused shows on every channel its picture at the target, or
// its first one after the target where it has none there (the target lies
// before the channel's first picture or in a hole between its files), or
// its last one when the channel ends before the target, whichever way the
// site was paused: the pause button, or the speed control set to the pause
// index from reverse, x1 or fast play.

#include "FileSiteTestSupport.h"

#include "MediaSourceCodes.h"
#include "PictureCompare.h"

#include <QFile>
#include <QImage>

#include <tuple>

namespace paused_seek_test {

using namespace sitetest;
// Not the engine's handle of the same name.
using sitetest::SitePtr;

namespace {

constexpr int kChannels = 4;
// Channel c's pictures start c * 0.3 s after its files' whole second.
constexpr int kStaggerMs = 300;
// Two files of 3 s per channel, 2 s apart: 12:00:00 and 12:00:05.
constexpr int kFileMs = 3000;
constexpr int kGapSeconds = 2;

struct Staggered {
    QTemporaryDir dir;
    recgen::Manifest manifest;
    QString path;
};

// Channels of two files whose pictures start kStaggerMs apart.
recgen::FolderSpec staggeredSpec()
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.channels = kChannels;
    spec.filesPerChannel = 2;
    spec.staggerMs = kStaggerMs;
    spec.gapSeconds = kGapSeconds;
    spec.base.video.width = 64;
    spec.base.video.height = 64;
    spec.base.video.fps = kFps;
    spec.base.video.gop = kGop;
    spec.base.durationMs = kFileMs;
    spec.base.startDate = QDate(2024, 1, 31);
    spec.base.startTime = QTime(12, 0, 0);
    return spec;
}

const Staggered &staggered()
{
    static const std::unique_ptr<Staggered> folder = [] {
        auto f = std::make_unique<Staggered>();
        const recgen::FolderSpec spec = staggeredSpec();
        f->path = f->dir.path() + QStringLiteral("/rec");
        QString error;
        if (!recgen::writeFolder(f->path, spec, f->manifest, &error))
            ADD_FAILURE() << error.toStdString();
        return f;
    }();
    return *folder;
}

// The channel's first picture at or after the target, from what the
// generator wrote; not-a-time when there is none.
Time firstFrom(int channel, const Time &target)
{
    Time best(boost::date_time::not_a_date_time);
    for (const recgen::UnitInfo &u : staggered().manifest.units) {
        if (!u.video || u.channel != channel || u.date != kDate)
            continue;
        const Time t = at(u.time, u.millisecond);
        if (!(t < target) && (best.is_not_a_date_time() || t < best))
            best = t;
    }
    return best;
}

std::string describeAll(Recorder &rec)
{
    std::string out;
    for (int c = 0; c < kChannels; ++c)
        out += "channel " + std::to_string(c) + ": " + describe(rec.pictures(c)) + "\n";
    return out;
}

bool everyChannelHas(Recorder &rec, int phase, size_t count)
{
    for (int c = 0; c < kChannels; ++c)
        if (rec.count(c, phase) < count)
            return false;
    return true;
}

// Seeks the paused site and expects one picture on every channel: its first
// at or after the target.
void seekAndExpectEveryChannelsPicture(ISite &site, Recorder &rec, int target)
{
    SCOPED_TRACE("seek to " + std::to_string(target));
    const int phase = rec.mark();
    site.seek(2024, 1, 31, target / 10000, target / 100 % 100, target % 100, false);
    EXPECT_TRUE(waitFor([&] { return everyChannelHas(rec, phase, 1); }, 10)) << describeAll(rec);
    settle(rec, 400);
    for (int c = 0; c < kChannels; ++c) {
        SCOPED_TRACE(c);
        const std::vector<Picture> shown = rec.pictures(c, phase);
        ASSERT_EQ(shown.size(), 1u) << describe(rec.pictures(c));
        EXPECT_EQ(boost::posix_time::to_simple_string(shown[0].time),
                  boost::posix_time::to_simple_string(firstFrom(c, at(target))))
            << describe(rec.pictures(c));
    }
    int mode = -1;
    site.getPlayMode(&mode);
    EXPECT_TRUE(mode == PLAY_MODE_PAUSE || mode == PLAY_MODE_STEP_FORWARD) << mode;
}

} // namespace

// Channels whose pictures start apart: a paused seek to a whole second, to a
// second before the recording, to one in a channel's hole between files,
// shows a picture on every channel, each its own.
TEST(PausedSeek, EveryStaggeredChannelShowsItsPictureAtTheTarget)
{
    ASSERT_FALSE(staggered().manifest.files.isEmpty());
    Recorder rec;
    SitePtr site = openSite(staggered().path, maskOf(kChannels), rec, kDate, 120001);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, 0, 2); })) << describeAll(rec);
    site->pause();
    settle(rec);
    // Before the recording; in the first second (the later channels start
    // within it); channel 0 in its hole, the others still in their first
    // file; every channel in its hole; the second file's start; back into
    // the first file.
    for (int target : {115955, 120000, 120003, 120004, 120005, 120001}) {
        seekAndExpectEveryChannelsPicture(*site, rec, target);
        if (HasFatalFailure())
            return;
    }
}

namespace {

enum class PausedBy {
    PauseButton,         // pause() while playing forward
    PauseButtonReverse,  // pause() while playing in reverse
    ForwardFromReverse,  // the speed control from x-1 up to the pause index
    RewindFromNormal,    // the speed control from x1 down to the pause index
    ShuttleFromFastBack, // the speed control from x-16 straight to the pause index
    ShuttleFromFast,     // the speed control from x8 straight to the pause index
};

struct PauseCase {
    const char *name;
    PausedBy by;
};

} // namespace

class PausedSeekAfter : public ::testing::TestWithParam<std::tuple<PauseCase, int>>
{
};

// However the site was paused, the seek that follows finds it in one state:
// the readers go forward from the key frame before the target and every
// channel shows its picture at the target. (Paused by the speed control,
// the readers used to go on reading backward or hopping: the seek then
// showed no picture, or a key frame after the target.)
TEST_P(PausedSeekAfter, EveryChannelShowsItsPictureAtTheTarget)
{
    const PauseCase how = std::get<0>(GetParam());
    const int target = std::get<1>(GetParam());
    ASSERT_FALSE(staggered().manifest.files.isEmpty());
    Recorder rec;
    SitePtr site = openSite(staggered().path, maskOf(kChannels), rec, kDate, 120002);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, 0, 2); })) << describeAll(rec);
    const auto playThen = [&](const std::function<void()> &change) {
        const int phase = rec.mark();
        change();
        ASSERT_TRUE(waitFor([&] { return rec.count(-1, phase) >= 1; })) << describeAll(rec);
    };
    switch (how.by) {
    case PausedBy::PauseButton:
        site->pause();
        break;
    case PausedBy::PauseButtonReverse:
        ASSERT_NO_FATAL_FAILURE(playThen([&] { site->playReverse(); }));
        site->pause();
        break;
    case PausedBy::ForwardFromReverse:
        ASSERT_NO_FATAL_FAILURE(playThen([&] { EXPECT_NE(site->setSpeed(SPEED_INDEX_NORMAL - 2, false), -2); }));
        EXPECT_NE(site->setSpeed(SPEED_INDEX_PAUSE, false), -2);
        break;
    case PausedBy::RewindFromNormal:
        EXPECT_NE(site->setSpeed(SPEED_INDEX_PAUSE, false), -2);
        break;
    case PausedBy::ShuttleFromFastBack:
        ASSERT_NO_FATAL_FAILURE(playThen([&] { EXPECT_NE(site->setSpeed(3, false), -2); }));
        EXPECT_NE(site->setSpeed(SPEED_INDEX_PAUSE, false), -2);
        break;
    case PausedBy::ShuttleFromFast:
        ASSERT_NO_FATAL_FAILURE(playThen([&] { EXPECT_NE(site->setSpeed(11, false), -2); }));
        EXPECT_NE(site->setSpeed(SPEED_INDEX_PAUSE, false), -2);
        break;
    }
    settle(rec);
    int mode = -1;
    site->getPlayMode(&mode);
    ASSERT_EQ(mode, PLAY_MODE_PAUSE);
    seekAndExpectEveryChannelsPicture(*site, rec, target);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PausedSeekAfter,
    ::testing::Combine(::testing::Values(PauseCase{"PauseButton", PausedBy::PauseButton},
                                         PauseCase{"PauseButtonReverse", PausedBy::PauseButtonReverse},
                                         PauseCase{"ForwardFromReverse", PausedBy::ForwardFromReverse},
                                         PauseCase{"RewindFromNormal", PausedBy::RewindFromNormal},
                                         PauseCase{"ShuttleFromFastBack", PausedBy::ShuttleFromFastBack},
                                         PauseCase{"ShuttleFromFast", PausedBy::ShuttleFromFast}),
                       ::testing::Values(120001, 120002)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "To" + std::to_string(std::get<1>(info.param));
    });

namespace {

// Channels that end at different times: the staggered folder with the
// second file of channels 1 and 3 left out. Channels 1 and 3 end before
// 12:00:04, channels 0 and 2 before 12:00:08 and 12:00:09.
struct Uneven {
    QTemporaryDir dir;
    recgen::Manifest manifest;
    QString path;
    std::vector<bool> kept;   // per manifest file
};

bool isShortChannel(int channel)
{
    return channel == 1 || channel == 3;
}

const Uneven &uneven()
{
    static const std::unique_ptr<Uneven> folder = [] {
        auto f = std::make_unique<Uneven>();
        const recgen::FolderSpec spec = staggeredSpec();
        f->path = f->dir.path() + QStringLiteral("/rec");
        QString error;
        if (!recgen::writeFolder(f->path, spec, f->manifest, &error))
            ADD_FAILURE() << error.toStdString();
        for (const recgen::FileInfo &file : f->manifest.files) {
            const bool keep = !(isShortChannel(file.channel) && file.startTime != 120000);
            if (!keep && !(QFile::remove(file.path) && QFile::remove(file.ttxPath)))
                ADD_FAILURE() << "could not leave out " << file.path.toStdString();
            f->kept.push_back(keep);
        }
        return f;
    }();
    return *folder;
}

std::vector<const recgen::UnitInfo *> keptVideo(int channel)
{
    std::vector<const recgen::UnitInfo *> units;
    for (const recgen::UnitInfo &u : uneven().manifest.units)
        if (u.video && u.channel == channel && uneven().kept[size_t(u.fileIndex)])
            units.push_back(&u);
    return units;
}

// The picture a paused seek to `target` shows on the channel: its first at
// or after the target, else its last.
const recgen::UnitInfo *nearestOf(int channel, const Time &target)
{
    const recgen::UnitInfo *first = nullptr;
    const recgen::UnitInfo *last = nullptr;
    for (const recgen::UnitInfo *u : keptVideo(channel)) {
        const Time t = at(u->time, u->millisecond);
        if (!(t < target) && (first == nullptr || t < at(first->time, first->millisecond)))
            first = u;
        if (last == nullptr || at(last->time, last->millisecond) < t)
            last = u;
    }
    return first != nullptr ? first : last;
}

// ffmpeg's pictures of the file that holds `unit`, scaled to `size` (decoded
// once per file and size), and the index of the unit's own picture among them.
QVector<QImage> referenceOf(const recgen::UnitInfo &unit, const QSize &size, int *index)
{
    static std::map<std::tuple<int, int, int>, QVector<QImage>> decoded;
    QByteArray elementary;
    *index = -1;
    int count = 0;
    for (const recgen::UnitInfo &u : uneven().manifest.units) {
        if (!u.video || u.fileIndex != unit.fileIndex)
            continue;
        if (&u == &unit)
            *index = count;
        elementary += u.plain;
        ++count;
    }
    QVector<QImage> &pictures = decoded[std::make_tuple(unit.fileIndex, size.width(), size.height())];
    if (pictures.isEmpty()) {
        QString error;
        pictures = testsupport::decodeWithFfmpeg(elementary, QStringLiteral("h264"), size, &error);
        EXPECT_EQ(pictures.size(), count) << error.toStdString();
    }
    return pictures;
}

// The last picture each channel handed on, as an image.
class ShownPictures
{
public:
    void wrap(SITEINFO &info)
    {
        auto inner = info.videoCallback;
        info.videoCallback = [this, inner](PUSHVIDEO *video, bool isCapture) {
            if (!isCapture && video->pixels != nullptr && video->width > 0 && video->height > 0) {
                const QImage view(video->pixels, video->width, video->height, video->width * 4,
                                  QImage::Format_RGBA8888);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_last[video->channel] = view.convertToFormat(QImage::Format_RGB32);
            }
            if (inner)
                inner(video, isCapture);
        };
    }
    QImage last(int channel)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last[channel];
    }

private:
    std::mutex m_mutex;
    std::map<int, QImage> m_last;
};

} // namespace

// Channels that end at different times ("last record" with every tile
// selected, a timeline click after one channel ended): a paused seek past a
// channel's end shows that channel's last picture, as ffmpeg decodes it,
// next to the others' pictures at the target. (Such a channel used to stay
// empty: its reader had nothing at or after the target.)
TEST(PausedSeek, AChannelThatEndsBeforeTheTargetShowsItsLastPicture)
{
    ASSERT_FALSE(uneven().manifest.files.isEmpty());
    Recorder rec;
    ShownPictures shown;
    SitePtr site = openSite(uneven().path, maskOf(kChannels), rec, kDate, 120001, {},
                            [&](SITEINFO &info) { shown.wrap(info); });
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, 0, 2); })) << describeAll(rec);
    site->pause();
    settle(rec);
    // The short channels past their end, the others in their second file;
    // every channel in a hole or past its end; the long channels' last
    // second (channel 0 past its end, channel 2 not); all past their end;
    // back where every channel has pictures.
    for (int target : {120006, 120004, 120008, 120009, 120001}) {
        SCOPED_TRACE("seek to " + std::to_string(target));
        const int phase = rec.mark();
        site->seek(2024, 1, 31, target / 10000, target / 100 % 100, target % 100, false);
        ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, phase, 1); }, 10)) << describeAll(rec);
        settle(rec, 400);
        for (int c = 0; c < kChannels; ++c) {
            SCOPED_TRACE(c);
            const recgen::UnitInfo *want = nearestOf(c, at(target));
            ASSERT_NE(want, nullptr);
            const std::vector<Picture> pictures = rec.pictures(c, phase);
            ASSERT_EQ(pictures.size(), 1u) << describe(rec.pictures(c));
            EXPECT_EQ(boost::posix_time::to_simple_string(pictures[0].time),
                      boost::posix_time::to_simple_string(at(want->time, want->millisecond)));
            // The picture itself is the unit's: closer to ffmpeg's decode of
            // it than to that of its neighbour in the file.
            const QImage image = shown.last(c);
            ASSERT_FALSE(image.isNull());
            int index = -1;
            const QVector<QImage> reference = referenceOf(*want, image.size(), &index);
            ASSERT_GE(index, 0);
            ASSERT_LT(index + 1, reference.size() + (index > 0 ? 1 : 0));
            const double own = testsupport::psnr(image, reference[index], image.rect());
            const double neighbour =
                testsupport::psnr(image, reference[index > 0 ? index - 1 : index + 1], image.rect());
            EXPECT_GT(own, 35.0);
            EXPECT_GT(own, neighbour + 5.0) << own;
        }
        int mode = -1;
        site->getPlayMode(&mode);
        EXPECT_TRUE(mode == PLAY_MODE_PAUSE || mode == PLAY_MODE_STEP_FORWARD) << mode;
    }
}

// While playing, a seek past a channel's end leaves that channel without a
// picture: it has nothing to show until the others reach its pictures.
TEST(SeekPastAChannelsEnd, WhilePlayingLeavesThatChannelWithoutAPicture)
{
    ASSERT_FALSE(uneven().manifest.files.isEmpty());
    Recorder rec;
    SitePtr site = openSite(uneven().path, maskOf(kChannels), rec, kDate, 120001);
    ASSERT_TRUE(site);
    ASSERT_TRUE(waitFor([&] { return everyChannelHas(rec, 0, 2); })) << describeAll(rec);
    site->seek(2024, 1, 31, 12, 0, 6, false);
    // (A picture handed on while the seek ran may be an old one.)
    const int phase = rec.mark();
    ASSERT_TRUE(waitFor([&] { return rec.count(0, phase) >= 10 && rec.count(2, phase) >= 10; }))
        << describeAll(rec);
    for (int c : {1, 3})
        EXPECT_EQ(rec.count(c, phase), 0u) << c << ": " << describe(rec.pictures(c, phase));
}

} // namespace paused_seek_test
