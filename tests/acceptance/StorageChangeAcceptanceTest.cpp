// Recordings that change under the real window while a page plays them:
// one written over in place with another camera's recording (same name,
// same inode), storage that dies under a 4x4 page (every open handle dead)
// and comes back fresh at the same path, and recorder files removed from
// tiles that export them, in a day folder whose recording map lies.
// Screenshots of each step go to <build>/screenshots/acceptance.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "CSSFFileSite.h"
#include "Configuration.h"
#include "FileListRows.h"
#include "IDPWidget.h"
#include "MediaSourceCodes.h"
#include "MediaSource_SSFFile.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "PictureCompare.h"
#include "PlayerRun.h"
#include "OCTimeTableGraphicsView.h"
#include "OPlayer.h"
#include "SSFile.h"
#include "TestSupport.h"

namespace storage_change_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 30, 0));

// Files large enough (640x480, nearly lossless) that the reader goes back
// to the system again and again while they play, instead of holding a
// whole file in its buffer from the start.
recgen::FolderSpec folderSpec(int channels, int seconds)
{
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Backup;
    spec.channels = channels;
    spec.filesPerChannel = 1;
    spec.base.startDate = kStart.date();
    spec.base.startTime = kStart.time();
    spec.base.video.width = 640;
    spec.base.video.height = 480;
    spec.base.video.fps = 10;
    spec.base.video.gop = 10;
    spec.base.video.quality = 0;
    spec.base.durationMs = seconds * 1000;
    return spec;
}

int secondsOf(int hhmmss)
{
    return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

// The tiles of channels 0 to count - 1 by channel, once each has one (a
// page of two channels has four tiles, two of them empty).
std::map<int, IDPWidget *> tilesByChannel(OCDisplayFrame *page, int count)
{
    std::map<int, IDPWidget *> out;
    if (!page)
        return out;
    for (IDPWidget *tile : page->widgets())
        if (tile->getChannel(0) >= 0 && tile->getChannel(0) < count)
            out[tile->getChannel(0)] = tile;
    if (int(out.size()) != count)
        out.clear();
    return out;
}

// The second (hhmmss) of the picture the tile painted last; -1 before any.
int paintedTime(IDPWidget *tile)
{
    int date = 0, time = 0;
    auto *painter = dynamic_cast<NDWidget *>(tile);
    if (!painter || !painter->paintedDateAndTime(0, date, time) || date < 19700101)
        return -1;
    return time;
}

// Every change to a recording the page tells the window of: the removed
// flag is also set for a recording replaced; a recording cut short clears it.
struct ChangesTold {
    QStringList cutShort, removedOrReplaced;
    void watch(OCDisplayFrame *page)
    {
        QObject::connect(page, &OCDisplayFrame::signalRecordingChanged, page,
                         [this](const QString &path, int channel, bool removed) {
                             const QString what = QStringLiteral("CAM %1: %2").arg(channel + 1).arg(path);
                             (removed ? removedOrReplaced : cutShort) << what;
                         });
    }
};

// ---- Storage that is unmounted and mounted again, as the file reader
// meets it: a handle opened before the unmount never reads again (a read
// fails), whatever the path holds now; a handle opened afterwards reads
// what the path holds. The path itself goes away with the folder and
// comes back as a fresh copy.
struct Storage {
    std::atomic<int> mounts{0};
    std::atomic<int> deadReads{0};
    std::atomic<int> sources{0};
    std::mutex mutex;
    std::map<const QFile *, int> mountOf;  // of every open handle
    std::map<QString, qint64> readTo;      // by path: the furthest byte a live read asked for
};

class StorageFile : public SSFile
{
public:
    explicit StorageFile(std::shared_ptr<Storage> storage) : m_storage(std::move(storage)) {}

protected:
    bool systemOpen(QFile &file) override
    {
        const int mount = m_storage->mounts.load();
        if (!SSFile::systemOpen(file))
            return false;
        std::lock_guard<std::mutex> lock(m_storage->mutex);
        m_storage->mountOf[&file] = mount;  // whatever handle held this address before
        return true;
    }
    qint64 systemRead(char *to, qint64 length, char *spare, qint64 spareLength, qint64 offset) override
    {
        const QFile *h = handle();
        bool dead = false;
        {
            std::lock_guard<std::mutex> lock(m_storage->mutex);
            const auto it = m_storage->mountOf.find(h);
            dead = it != m_storage->mountOf.end() && it->second != m_storage->mounts.load();
            if (!dead && h) {
                qint64 &to = m_storage->readTo[h->fileName()];
                to = std::max(to, offset + length + (spare ? spareLength : 0));
            }
        }
        if (dead) {
            ++m_storage->deadReads;
            return -1;
        }
        return SSFile::systemRead(to, length, spare, spareLength, offset);
    }

private:
    std::shared_ptr<Storage> m_storage;
};

// The page's file sites read through the storage above: the page makes its
// sites as ever, and each site's file source reads through StorageFile.
void readThrough(OCDisplayFrame *page, const std::shared_ptr<Storage> &storage)
{
    const std::function<bool(ISite **)> make = page->makeFileSite;
    page->makeFileSite = [make, storage](ISite **out) {
        if (!make(out) || !*out)
            return false;
        if (auto *site = dynamic_cast<CSSFFileSite *>(*out))
            site->setMediaSourceFactory([storage] {
                auto *source = new MediaSource_SSFFile(SOURCE_KIND_FILE);
                source->setFileFactory(
                    [storage](int) -> std::unique_ptr<SSFile> { return std::make_unique<StorageFile>(storage); });
                ++storage->sources;
                return MediaSourcePtr(source);
            });
        return true;
    };
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QFile::copy(path, to + QLatin1Char('/') + it.fileName()))
            return false;
    }
    return true;
}

class StorageChange : public PlayerRun
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    void makeFolder(int channels, int seconds)
    {
        QString error;
        m_folder.path = m_work.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(m_folder.path, folderSpec(channels, seconds), m_folder.manifest, &error))
            << error.toStdString();
    }

    // Opens the folder and plays every channel on one page from the first
    // recording; waits until every tile paints a picture.
    void playAll(int channels)
    {
        ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
        const int files = m_folder.manifest.files.size();
        ASSERT_TRUE(waitFor([&] { return rowCount() == files && listingDone(); }, 60000)) << rowCount();
        ASSERT_NO_FATAL_FAILURE(openRow(m_folder.manifest.files.front().path, true));
        ASSERT_TRUE(waitFor(
            [&] {
                const auto tiles = tilesByChannel(page(), channels);
                if (tiles.empty())
                    return false;
                for (const auto &t : tiles)
                    if (paintedTime(t.second) < 0)
                        return false;
                return true;
            },
            30000))
            << [&] {
                   screenshot(QStringLiteral("00_not_playing"));
                   QStringList seen;
                   for (IDPWidget *tile : page()->widgets())
                       seen << QStringLiteral("CAM %1 at %2 reads \"%3\"")
                                   .arg(tile->getChannel(0) + 1)
                                   .arg(paintedTime(tile))
                                   .arg(tile->getBottomText(0));
                   return seen.join(QLatin1Char('\n')).toStdString();
               }();
    }

    // The file of a channel's (only) recording.
    const recgen::FileInfo *fileOf(int channel) const
    {
        for (const recgen::FileInfo &f : m_folder.manifest.files)
            if (f.channel == channel)
                return &f;
        return nullptr;
    }

    // ffmpeg's decode of a channel's recording at `size`, each picture with
    // the second (hhmmss) it was recorded in.
    struct Decoded {
        QVector<QImage> pictures;
        QVector<int> seconds;
    };
    const Decoded &decoded(int channel, const QSize &size)
    {
        const QString key = QStringLiteral("%1@%2x%3").arg(channel).arg(size.width()).arg(size.height());
        auto it = m_decoded.find(key);
        if (it != m_decoded.end())
            return it->second;
        Decoded d;
        const recgen::FileInfo *file = fileOf(channel);
        if (file) {
            QString error;
            d.pictures = testsupport::decodeWithFfmpeg(file->elementary, QStringLiteral("h264"), size, &error);
            EXPECT_FALSE(d.pictures.isEmpty()) << "ffmpeg: " << error.toStdString();
            const int index = int(file - m_folder.manifest.files.data());
            for (const recgen::UnitInfo &u : m_folder.manifest.units)
                if (u.video && u.fileIndex == index)
                    d.seconds << u.time;
        }
        return m_decoded.emplace(key, d).first->second;
    }

    // The best match of `shown` among a channel's pictures recorded within
    // two seconds of `second` (all of them when it is unknown), in dB.
    double bestMatch(const QImage &shown, int channel, int second)
    {
        const Decoded &d = decoded(channel, shown.size());
        const QRect middle = QRect(QPoint(0, 0), shown.size())
                                 .adjusted(shown.width() / 5, shown.height() / 4, -shown.width() / 5,
                                           -shown.height() / 4);
        double best = 0;
        for (int i = 0; i < d.pictures.size() && i < d.seconds.size(); ++i)
            if (second < 0 || qAbs(secondsOf(d.seconds[i]) - secondsOf(second)) <= 2)
                best = qMax(best, testsupport::psnr(shown, d.pictures[i], middle));
        return best;
    }

    // Whose pictures a tile shows: the channel (of `channels`) whose
    // decode it matches, -1 for none.
    int whosePicture(IDPWidget *tile, const QList<int> &channels, double *matchDb = nullptr)
    {
        QRect area;
        const QImage shown = shownPicture(tile, &area);
        if (area.width() < 32 || area.height() < 32)
            return -1;
        const int second = paintedTime(tile);
        int who = -1;
        double best = 0;
        for (int channel : channels) {
            const double m = bestMatch(shown, channel, second);
            if (m > best) {
                best = m;
                who = channel;
            }
        }
        if (matchDb)
            *matchDb = best;
        return best >= 28.0 ? who : -1;
    }

    // The second (hhmmss) of the channel's last picture.
    int lastSecond(int channel) const
    {
        int last = -1;
        for (const recgen::UnitInfo &u : m_folder.manifest.units)
            if (u.video && u.channel == channel)
                last = qMax(last, u.time);
        return last;
    }

    // Tiles not on their channel's last picture, with what they show.
    QStringList notAtTheEnd()
    {
        QStringList wrong;
        for (IDPWidget *tile : page()->widgets()) {
            const int channel = tile->getChannel(0);
            QRect area;
            const QImage shown = shownPicture(tile, &area);
            double match = 0;
            if (area.width() >= 32 && area.height() >= 32) {
                const Decoded &d = decoded(channel, area.size());
                if (!d.pictures.isEmpty()) {
                    const QRect middle = QRect(QPoint(0, 0), area.size())
                                             .adjusted(area.width() / 5, area.height() / 4, -area.width() / 5,
                                                       -area.height() / 4);
                    match = testsupport::psnr(shown, d.pictures.last(), middle);
                }
            }
            // A stand told while away ends with the next picture read.
            if (paintedTime(tile) != lastSecond(channel) || match < 28.0
                || tile->getBottomText(0).contains(QLatin1String("cannot be read")))
                wrong << QStringLiteral("CAM %1 painted at %2 reads \"%3\" (last picture at %4, PSNR against it %5 dB)")
                             .arg(channel + 1)
                             .arg(paintedTime(tile))
                             .arg(tile->getBottomText(0))
                             .arg(lastSecond(channel))
                             .arg(match, 0, 'f', 1);
        }
        return wrong;
    }

    GeneratedFolder m_folder;
    std::map<QString, Decoded> m_decoded;
};

} // namespace

// `cat ch02.ssf > ch01.ssf` while both channels play: channel 1 never shows
// channel 2's pictures, tells that its recording was replaced and ends
// there, and is never told cut short.
TEST_F(StorageChange, ARecordingReplacedInPlaceWhileItPlaysShowsNoOtherCameraAndIsToldReplaced)
{
    constexpr int kSeconds = 24;
    ASSERT_NO_FATAL_FAILURE(makeFolder(2, kSeconds));
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("replaced-in-place")));
    ChangesTold told;
    told.watch(page());
    ASSERT_NO_FATAL_FAILURE(playAll(2));
    const auto tiles = tilesByChannel(page(), 2);
    ASSERT_EQ(tiles.size(), 2u);
    IDPWidget *first = tiles.at(0), *second = tiles.at(1);
    const recgen::FileInfo *own = fileOf(0), *other = fileOf(1);
    ASSERT_TRUE(own && other);

    // ffmpeg's decodes first, paused: the window's thread waits for them,
    // and on a busy machine that takes longer than the recording plays.
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(page()->isSelectedSitePaused());
    for (IDPWidget *tile : {first, second}) {
        QRect area;
        shownPicture(tile, &area);
        decoded(0, area.size());
        decoded(1, area.size());
    }
    QTest::mouseClick(ui()->pbPBPauseContinue, Qt::LeftButton);
    ASSERT_FALSE(page()->isSelectedSitePaused());

    // Until about 5 s in: the check tells each tile's own pictures.
    const int replaceAt = secondsOf(recgen::toTimeInt(kStart.time())) + 5;
    int ownSeen = 0, otherSeenOnSecond = 0;
    QStringList texts;
    const auto look = [&](IDPWidget *tile) {
        const QString text = tile->getBottomText(0);
        const QString seen = QStringLiteral("CAM %1: %2").arg(tile->getChannel(0) + 1).arg(text);
        if (!texts.contains(seen))
            texts << seen;
        return text;
    };
    ASSERT_TRUE(waitFor(
        [&] {
            look(first);
            look(second);
            if (ownSeen == 0)
                ownSeen += whosePicture(first, {0, 1}) == 0;
            if (otherSeenOnSecond == 0)
                otherSeenOnSecond += whosePicture(second, {0, 1}) == 1;
            return paintedTime(first) >= 0 && secondsOf(paintedTime(first)) >= replaceAt;
        },
        60000))
        << "play did not come to 5 s";
    EXPECT_GT(ownSeen, 0) << "channel 1's own pictures were never recognised";
    screenshot(QStringLiteral("01_before"));

    // In place: the same file emptied and written again.
    QFile source(other->path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QFileInfo before(own->path);
    QFile target(own->path);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(target.write(bytes), bytes.size());
    target.close();
    const int replacedAt = paintedTime(first);
    // Well before the end: most of the recording is still to be read.
    ASSERT_LT(secondsOf(replacedAt), secondsOf(lastSecond(0)) - 8) << "play came too far before the replacement";

    // From here until channel 2 shows its last picture: every picture of
    // channel 1's tile is looked at.
    QMap<int, double> foreign;  // by the second painted
    bool toldReplaced = false;
    QString replacedText;
    QElapsedTimer sinceProgress, sinceSecondEnded;
    sinceProgress.start();
    QString progress;
    bool stalled = false;
    for (;;) {
        const QString text = look(first);
        look(second);
        if (!toldReplaced && text.contains(QLatin1String("was replaced"))) {
            toldReplaced = true;
            replacedText = text;
            screenshot(QStringLiteral("02_told_replaced"));
        }
        double match = 0;
        if (whosePicture(first, {0, 1}, &match) == 1)
            foreign.insert(paintedTime(first), match);
        if (otherSeenOnSecond == 0)
            otherSeenOnSecond += whosePicture(second, {0, 1}) == 1;
        const bool secondEnded = paintedTime(second) >= lastSecond(1);
        if (secondEnded && toldReplaced)
            break;
        // Channel 2 ended without the notice on channel 1: a while longer
        // for it (and for any late word on channel 1), then the run ends.
        if (secondEnded && !sinceSecondEnded.isValid())
            sinceSecondEnded.start();
        if (sinceSecondEnded.isValid() && sinceSecondEnded.elapsed() > 10000)
            break;
        const QString now = QStringLiteral("%1 %2 %3").arg(paintedTime(first)).arg(paintedTime(second)).arg(text);
        if (now != progress) {
            progress = now;
            sinceProgress.restart();
        } else if (!secondEnded && sinceProgress.elapsed() > 30000) {
            stalled = true;
            break;
        }
        QTest::qWait(40);
    }
    screenshot(QStringLiteral("03_end"));

    EXPECT_FALSE(stalled) << "nothing moved for 30 s; CAM 1 at " << paintedTime(first) << " reads \""
                          << first->getBottomText(0).toStdString() << "\", CAM 2 at " << paintedTime(second);
    EXPECT_GT(otherSeenOnSecond, 0) << "channel 2's pictures were never recognised on its own tile";
    QStringList foreignSeconds;
    for (auto it = foreign.cbegin(); it != foreign.cend(); ++it)
        foreignSeconds << QStringLiteral("%1 (%2 dB)").arg(it.key()).arg(it.value(), 0, 'f', 1);
    EXPECT_TRUE(foreign.isEmpty()) << "CAM 1 showed channel 2's pictures after it was replaced at " << replacedAt
                                   << ", painted at " << foreignSeconds.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(toldReplaced) << "CAM 1 never told that its recording was replaced; texts seen:\n"
                              << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(replacedText.contains(QFileInfo(own->path).fileName())) << replacedText.toStdString();
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QLatin1String("cut short"))) << t.toStdString();
    EXPECT_TRUE(told.cutShort.isEmpty()) << told.cutShort.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(told.removedOrReplaced.size(), 1) << told.removedOrReplaced.join(QLatin1Char('\n')).toStdString();
    // Written over, not replaced by another file.
    EXPECT_EQ(QFileInfo(own->path).size(), bytes.size());
    EXPECT_EQ(before.fileName(), QFileInfo(own->path).fileName());
}

// A 4x4 page whose storage is unmounted (every open handle dead, the folder
// gone) and mounted again with fresh handles: every tile tells it cannot be
// read while away, none tells removed, and every one goes on to its last
// picture once the storage is back.
TEST_F(StorageChange, AFourByFourPageWhoseStorageDiesAndComesBackFreshPlaysOnToEveryLastPicture)
{
    constexpr int kChannels = 16;
    constexpr int kSeconds = 24;
    ASSERT_NO_FATAL_FAILURE(makeFolder(kChannels, kSeconds));
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("storage-back-fresh")));
    auto storage = std::make_shared<Storage>();
    readThrough(page(), storage);
    ChangesTold told;
    told.watch(page());
    ASSERT_NO_FATAL_FAILURE(playAll(kChannels));
    ASSERT_GT(storage->sources.load(), 0) << "the page's site did not read through the storage";
    const QList<IDPWidget *> tiles = page()->widgets();
    ASSERT_EQ(tiles.size(), kChannels);

    QStringList removedTexts;
    const auto lookForRemoved = [&] {
        for (IDPWidget *tile : tiles) {
            const QString text = tile->getBottomText(0);
            if (text.contains(QLatin1String("removed")) && !removedTexts.contains(text))
                removedTexts << QStringLiteral("CAM %1: %2").arg(tile->getChannel(0) + 1).arg(text);
        }
    };
    // Every channel plays, 2 s in, before the storage goes.
    const int playing = secondsOf(recgen::toTimeInt(kStart.time())) + 2;
    ASSERT_TRUE(waitFor(
        [&] {
            lookForRemoved();
            for (IDPWidget *tile : tiles)
                if (paintedTime(tile) < 0 || secondsOf(paintedTime(tile)) < playing)
                    return false;
            return true;
        },
        60000));
    screenshot(QStringLiteral("01_playing"));

    // Well before the end: the readers still have most of their files to read.
    for (IDPWidget *tile : tiles)
        ASSERT_LT(secondsOf(paintedTime(tile)), secondsOf(lastSecond(tile->getChannel(0))) - 12)
            << "CAM " << tile->getChannel(0) + 1 << " came too far before the storage went";

    // Unmounted: the handles die, the folder is gone. A reader that had read
    // its whole file already has nothing to stand for: on a loaded machine
    // the readers run far ahead of the pictures shown.
    const QString away = m_folder.path + QStringLiteral("-away");
    QSet<int> readWhole;
    {
        std::lock_guard<std::mutex> lock(storage->mutex);
        ++storage->mounts;
        for (auto it = storage->readTo.cbegin(); it != storage->readTo.cend(); ++it) {
            const QString name = QFileInfo(it->first).fileName();
            if (name.startsWith(QLatin1String("CH")) && it->second >= QFileInfo(it->first).size())
                readWhole << name.mid(2, 2).toInt() - 1;
        }
    }
    ASSERT_LT(readWhole.size(), kChannels) << "every reader had read its whole file before the storage went";
    ASSERT_TRUE(QDir().rename(m_folder.path, away));
    QElapsedTimer sinceAway;
    sinceAway.start();
    QStringList notTold;
    const bool allTold = waitFor(
        [&] {
            lookForRemoved();
            notTold.clear();
            for (IDPWidget *tile : tiles)
                if (!readWhole.contains(tile->getChannel(0))
                    && !tile->getBottomText(0).contains(QLatin1String("cannot be read")))
                    notTold << QStringLiteral("CAM %1 at %2 reads \"%3\"")
                                   .arg(tile->getChannel(0) + 1)
                                   .arg(paintedTime(tile))
                                   .arg(tile->getBottomText(0));
            // Away for longer than the reader's own wait for a read error.
            return notTold.isEmpty() && sinceAway.elapsed() > SSFile::READ_RETRY_MS + 1000;
        },
        60000);
    screenshot(QStringLiteral("02_away"));
    EXPECT_TRUE(allTold) << notTold.size() << " tiles do not tell they cannot be read:\n"
                         << notTold.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(storage->deadReads.load(), 0) << "no read met a dead handle";

    // Mounted again: a fresh copy at the same path, whole at once.
    const QString fresh = m_folder.path + QStringLiteral("-fresh");
    ASSERT_TRUE(copyFolder(away, fresh));
    ASSERT_TRUE(QDir().rename(fresh, m_folder.path));

    // Progress is any tile painting a later second; a loaded machine may
    // play slower than real time, but never stands still this long.
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QString before;
    bool stalled = false;
    for (;;) {
        lookForRemoved();
        bool all = true;
        QString now;
        for (IDPWidget *tile : tiles) {
            all = all && paintedTime(tile) >= lastSecond(tile->getChannel(0));
            now += QString::number(paintedTime(tile)) + QLatin1Char(' ');
        }
        if (all)
            break;
        if (now != before) {
            before = now;
            sinceProgress.restart();
        } else if (sinceProgress.elapsed() > 30000) {
            stalled = true;
            break;
        }
        QTest::qWait(50);
    }
    // ffmpeg's decodes first: the window's thread waits for them, and the
    // wait for the last pictures begins after.
    for (IDPWidget *tile : tiles) {
        QRect area;
        shownPicture(tile, &area);
        if (area.width() >= 32 && area.height() >= 32)
            decoded(tile->getChannel(0), area.size());
    }
    QStringList wrong;
    if (!stalled)
        waitFor([&] { lookForRemoved(); return (wrong = notAtTheEnd()).isEmpty(); }, 15000);
    else
        wrong = notAtTheEnd();
    screenshot(QStringLiteral("03_end"));
    EXPECT_FALSE(stalled) << "no tile moved for 30 s after the storage came back";
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(removedTexts.isEmpty()) << removedTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.removedOrReplaced.isEmpty() && told.cutShort.isEmpty())
        << (told.removedOrReplaced + told.cutShort).join(QLatin1Char('\n')).toStdString();
}

// A recorder day whose recording map puts both channels five minutes late,
// listed by its index files and opened with "Multi": the timeline draws
// them where their pictures are and the map is made again and named. Then,
// while CAM 1's tile exports AVI and CAM 2's MP4 at x1, both recordings
// are removed from the folder: each tile tells it within seconds and plays
// on to its last picture, and each export, stopped there, says it
// succeeded and holds every picture from its start to the recording's end.
// The timeline then draws nothing where nothing is left, and the map is
// named again.
TEST_F(StorageChange, RecordingsRemovedFromExportingTilesAreToldAtOnceAndTheExportsHoldThemWhole)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")) || !testsupport::haveProgram(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is needed to read the exports back";
    constexpr int kSeconds = 30;
    constexpr int kFps = 10;
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Recorder;
    spec.channels = 2;
    spec.base.startDate = kStart.date();
    spec.base.startTime = kStart.time();
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = kFps;
    spec.base.video.gop = kFps;
    spec.base.durationMs = kSeconds * 1000;
    QString error;
    m_folder.path = m_work.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
    ASSERT_EQ(m_folder.manifest.files.size(), 2);
    const QString day = QFileInfo(m_folder.manifest.files[0].path).absolutePath();
    const QString rdx = day + QStringLiteral("/20240315.rdx");
    {
        QFile map(rdx);
        ASSERT_TRUE(map.open(QIODevice::ReadWrite));
        QByteArray bytes = map.readAll();
        ASSERT_EQ(bytes.size(), 8 + 3840 + 23040);
        // 09:30 moved to 09:35 on both channels.
        for (int c = 0; c < 2; ++c) {
            char *minutes = bytes.data() + 8 + 3840 + 1440 * c;
            ASSERT_NE(minutes[570], 0);
            std::swap(minutes[570], minutes[575]);
        }
        ASSERT_TRUE(map.seek(0));
        ASSERT_EQ(map.write(bytes), bytes.size());
    }

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("removed-while-exporting")));
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    const auto said = [&] {
        QStringList texts;
        for (const QList<QVariant> &m : messages)
            texts << m.at(1).toString();
        return texts;
    };
    ChangesTold told;
    told.watch(page());
    ui()->cbFileFormat->setCurrentIndex(ui()->cbFileFormat->findText(QStringLiteral("IDX")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(day));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 2 && listingDone(); }, 60000)) << rowCount();
    QTest::mouseClick(ui()->pbFileMultiChannel, Qt::LeftButton);
    const recgen::FileInfo *cam1 = fileOf(0), *cam2 = fileOf(1);
    ASSERT_TRUE(cam1 && cam2);
    QTreeWidgetItem *row = filelist::findRow(ui()->trFileList, QFileInfo(cam1->idxPath).fileName());
    ASSERT_NE(row, nullptr);
    ui()->trFileList->setCurrentItem(row);
    doubleClick(ui()->trFileList->viewport(), ui()->trFileList->visualItemRect(row).center());
    std::map<int, IDPWidget *> tiles;
    ASSERT_TRUE(waitFor(
        [&] {
            tiles = tilesByChannel(page(), 2);
            return !tiles.empty() && paintedTime(tiles[0]) >= 0 && paintedTime(tiles[1]) >= 0;
        },
        30000));
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);

    // The bar runs where the pictures are, and the map's day is named.
    const QDateTime start(kStart.date(), kStart.time(), Qt::UTC);
    QDateTime first, last;
    ASSERT_TRUE(waitFor([&] { return ui()->timetableView->recordSpan(first, last); }, 10000));
    EXPECT_GE(start.secsTo(first), 0) << first.toString(Qt::ISODate).toStdString();
    EXPECT_LE(start.secsTo(first), 1) << first.toString(Qt::ISODate).toStdString();
    EXPECT_LE(last, start.addSecs(kSeconds + 1)) << last.toString(Qt::ISODate).toStdString();
    EXPECT_GE(last, start.addSecs(kSeconds - 1)) << last.toString(Qt::ISODate).toStdString();
    const QString mapNamed = QStringLiteral("The damaged recording maps of these days were made again:\n20240315");
    ASSERT_TRUE(waitFor([&] { return said().contains(mapNamed); }, 30000)) << said().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(rdx + QStringLiteral(".bad")));
    screenshot(QStringLiteral("01_lying_map_listed_playing"));

    // CAM 1 exports AVI, CAM 2 MP4, from about a second in.
    const auto action = [&](const char *text) -> QAction * {
        for (QAction *a : window()->findChildren<QAction *>())
            if (a->text() == QLatin1String(text))
                return a;
        return nullptr;
    };
    QAction *avi = action("Image recording (AVI)"), *mp4 = action("Original image recording (MP4)");
    ASSERT_TRUE(avi && mp4);
    const auto select = [&](IDPWidget *tile) {
        page()->slotWidgetMousePress(tile, false, false);
        page()->slotWidgetMouseRelease(tile, false);
        return page()->currentWidget() == tile;
    };
    const QString captures = g_configuration.capturepath;
    const QStringList aviBefore = QDir(captures).entryList({QStringLiteral("*.avi")}, QDir::Files);
    const QStringList mp4Before = QDir(captures).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    int startedAt[2] = {-1, -1};
    ASSERT_TRUE(select(tiles[0]));
    startedAt[0] = paintedTime(tiles[0]);
    avi->trigger();
    ASSERT_TRUE(tiles[0]->getSite(0)->isExporting(0));
    ASSERT_TRUE(select(tiles[1]));
    startedAt[1] = paintedTime(tiles[1]);
    mp4->trigger();
    ASSERT_TRUE(tiles[1]->getSite(0)->isExporting(1));

    // Removed about four seconds later, with most of the recordings to play.
    ASSERT_TRUE(waitFor([&] { return secondsOf(paintedTime(tiles[0])) >= secondsOf(startedAt[0]) + 4; }, 30000));
    const int removedAt = paintedTime(tiles[0]);
    ASSERT_LT(secondsOf(removedAt), secondsOf(lastSecond(0)) - 10) << "play came too far before the removal";
    ASSERT_TRUE(QFile::remove(cam1->path));
    ASSERT_TRUE(QFile::remove(cam2->path));
    QElapsedTimer sinceRemoved;
    sinceRemoved.start();
    qint64 toldAfter[2] = {-1, -1};
    int toldAtSecond[2] = {-1, -1};
    ASSERT_TRUE(waitFor(
        [&] {
            for (int c = 0; c < 2; ++c)
                if (toldAfter[c] < 0 && tiles[c]->getBottomText(0).contains(QLatin1String("was removed"))) {
                    toldAfter[c] = sinceRemoved.elapsed();
                    toldAtSecond[c] = paintedTime(tiles[c]);
                }
            return toldAfter[0] >= 0 && toldAfter[1] >= 0;
        },
        30000))
        << "CAM 1 reads \"" << tiles[0]->getBottomText(0).toStdString() << "\", CAM 2 \""
        << tiles[1]->getBottomText(0).toStdString() << "\"";
    // No recording is left there to play: the timeline draws none, and the
    // map, which still places them, is made again and named.
    ASSERT_TRUE(waitFor([&] { return !ui()->timetableView->recordSpan(first, last); }, 10000))
        << "a bar from " << first.toString(Qt::ISODate).toStdString() << " to "
        << last.toString(Qt::ISODate).toStdString();
    ASSERT_TRUE(waitFor([&] { return said().count(mapNamed) == 2; }, 30000)) << said().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(rdx + QStringLiteral(".bad1")));
    screenshot(QStringLiteral("02_removed_told"));
    for (int c = 0; c < 2; ++c) {
        // The folder answered at once: told within the check's second and
        // the window's tick, with most of the recording still to play.
        EXPECT_LE(toldAfter[c], 4000) << "CAM " << c + 1;
        EXPECT_LT(secondsOf(toldAtSecond[c]), secondsOf(lastSecond(c)) - 5) << "CAM " << c + 1;
        EXPECT_EQ(tiles[c]->getBottomText(0),
                  QFileInfo((c == 0 ? cam1 : cam2)->path).fileName() + QStringLiteral(" was removed"));
    }

    // Played on to the very last picture, the exports still running; the
    // word stays while the tile shows the removed file's pictures.
    const auto painted = [](IDPWidget *tile) {
        int date = 0, time = 0, ms = 0;
        auto *painter = dynamic_cast<NDWidget *>(tile);
        if (!painter || !painter->paintedDateAndTime(0, date, time, ms) || date < 19700101)
            return qint64(-1);
        return qint64(secondsOf(time)) * 1000 + ms;
    };
    qint64 lastPicture[2] = {-1, -1};
    for (const recgen::UnitInfo &u : m_folder.manifest.units)
        if (u.video && (u.channel == 0 || u.channel == 1))
            lastPicture[u.channel] = qMax(lastPicture[u.channel], qint64(secondsOf(u.time)) * 1000 + u.millisecond);
    int wordWentAt[2] = {-1, -1};
    ASSERT_TRUE(waitFor(
        [&] {
            for (int c = 0; c < 2; ++c)
                if (wordWentAt[c] < 0 && !tiles[c]->getBottomText(0).contains(QLatin1String("was removed")))
                    wordWentAt[c] = paintedTime(tiles[c]);
            return painted(tiles[0]) >= lastPicture[0] && painted(tiles[1]) >= lastPicture[1];
        },
        90000))
        << painted(tiles[0]) << " " << painted(tiles[1]);
    for (int c = 0; c < 2; ++c) {
        // The reader, ahead of play by the pictures queued for the tile,
        // leaves the file before its last seconds show: the word stays.
        EXPECT_EQ(wordWentAt[c], -1) << "CAM " << c + 1 << "'s word went at " << wordWentAt[c];
        EXPECT_TRUE(tiles[c]->getSite(0)->isExporting(c)) << "CAM " << c + 1 << "'s export ended";
    }
    std::printf("the removal was told %lld and %lld ms after it; the word stood until %d and %d (last pictures at "
                "%d and %d)\n",
                toldAfter[0], toldAfter[1], wordWentAt[0], wordWentAt[1], lastSecond(0), lastSecond(1));
    screenshot(QStringLiteral("03_played_to_the_end"));
    for (const QString &text : said())
        EXPECT_FALSE(text.contains(QLatin1String("ended early"))) << text.toStdString();

    // Stopped by the user: success, and the files hold every picture from
    // their start to the recording's end.
    messages.clear();
    ASSERT_TRUE(select(tiles[0]));
    avi->trigger();
    ASSERT_TRUE(select(tiles[1]));
    mp4->trigger();
    EXPECT_EQ(said(), QStringList({QStringLiteral("Avi export success"), QStringLiteral("Mp4 export success")}));
    screenshot(QStringLiteral("04_exports_stopped"));
    const QStringList aviMade = newFiles(captures, QStringLiteral("*.avi"), aviBefore);
    const QStringList mp4Made = newFiles(captures, QStringLiteral("*.mp4"), mp4Before);
    ASSERT_EQ(aviMade.size(), 1);
    ASSERT_EQ(mp4Made.size(), 1);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "AVI" : "MP4");
        // Pictures of the seconds from the one shown at the press to the end.
        int from = 0, after = 0;
        for (const recgen::UnitInfo &u : m_folder.manifest.units)
            if (u.video && u.channel == c) {
                from += u.time >= startedAt[c] ? 1 : 0;
                after += u.time > startedAt[c] ? 1 : 0;
            }
        const QString path = QDir(captures).filePath((c == 0 ? aviMade : mp4Made).first());
        const testsupport::VideoProbe probed = testsupport::probeVideo(path);
        EXPECT_GE(probed.frames, after) << path.toStdString();
        EXPECT_LE(probed.frames, from + 1) << path.toStdString();
    }
    EXPECT_EQ(told.removedOrReplaced.size(), 2) << told.removedOrReplaced.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told.cutShort.isEmpty()) << told.cutShort.join(QLatin1Char('\n')).toStdString();
}

// One camera's recordings chained one after another (two files of 15 s in
// a recorder folder), its tile exporting AVI at x1. Once the tile plays the
// second file, the first is removed: the tile tells it within seconds, the
// timeline no longer draws the removed recording's time, the second file
// plays to its last picture, and the export, stopped there, says it
// succeeded and holds every picture from its start. Seen failing: nothing
// was told and the bar kept the removed recording's time.
TEST_F(StorageChange, AnEarlierFileOfAChainRemovedWhileTheNextPlaysIsToldAndNoLongerDrawn)
{
    if (!testsupport::haveProgram(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "ffprobe is needed to read the export back";
    constexpr int kFileSeconds = 15;
    constexpr int kFps = 10;
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Recorder;
    spec.channels = 1;
    spec.filesPerChannel = 2;
    spec.base.startDate = kStart.date();
    spec.base.startTime = kStart.time();
    spec.base.video.width = 320;
    spec.base.video.height = 240;
    spec.base.video.fps = kFps;
    spec.base.video.gop = kFps;
    spec.base.durationMs = kFileSeconds * 1000;
    QString error;
    m_folder.path = m_work.path() + QStringLiteral("/rec");
    ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
    ASSERT_EQ(m_folder.manifest.files.size(), 2);
    const recgen::FileInfo &earlier = m_folder.manifest.files[0];
    const recgen::FileInfo &later = m_folder.manifest.files[1];
    ASSERT_LT(earlier.startTime, later.startTime);
    const QString day = QFileInfo(earlier.path).absolutePath();

    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("earlier-file-removed")));
    QSignalSpy messages(window(), SIGNAL(signalAutoCloseMessage(QString, QString, int, QString)));
    const auto said = [&] {
        QStringList texts;
        for (const QList<QVariant> &m : messages)
            texts << m.at(1).toString();
        return texts;
    };
    ChangesTold told;
    told.watch(page());
    ui()->cbFileFormat->setCurrentIndex(ui()->cbFileFormat->findText(QStringLiteral("IDX")));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(day));
    ASSERT_TRUE(waitFor([&] { return rowCount() == 2 && listingDone(); }, 60000)) << rowCount();
    QTreeWidgetItem *row = filelist::findRow(ui()->trFileList, QFileInfo(earlier.idxPath).fileName());
    ASSERT_NE(row, nullptr);
    ui()->trFileList->setCurrentItem(row);
    doubleClick(ui()->trFileList->viewport(), ui()->trFileList->visualItemRect(row).center());
    std::map<int, IDPWidget *> tiles;
    ASSERT_TRUE(waitFor(
        [&] {
            tiles = tilesByChannel(page(), 1);
            return !tiles.empty() && paintedTime(tiles[0]) >= 0;
        },
        30000));
    IDPWidget *tile = tiles[0];
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
    const QDateTime start(kStart.date(), kStart.time(), Qt::UTC);
    QDateTime first, last;
    ASSERT_TRUE(waitFor([&] { return ui()->timetableView->recordSpan(first, last); }, 10000));
    ASSERT_LE(start.secsTo(first), 1) << first.toString(Qt::ISODate).toStdString();
    ASSERT_GE(last, start.addSecs(2 * kFileSeconds - 1)) << last.toString(Qt::ISODate).toStdString();

    QAction *avi = nullptr;
    for (QAction *a : window()->findChildren<QAction *>())
        if (a->text() == QLatin1String("Image recording (AVI)"))
            avi = a;
    ASSERT_TRUE(avi);
    page()->slotWidgetMousePress(tile, false, false);
    page()->slotWidgetMouseRelease(tile, false);
    ASSERT_EQ(page()->currentWidget(), tile);
    const QString captures = g_configuration.capturepath;
    const QStringList aviBefore = QDir(captures).entryList({QStringLiteral("*.avi")}, QDir::Files);
    const int startedAt = paintedTime(tile);
    avi->trigger();
    ASSERT_TRUE(tile->getSite(0)->isExporting(0));

    // Removed once the tile shows the later file, with most of it to play.
    ASSERT_TRUE(waitFor([&] { return secondsOf(paintedTime(tile)) >= secondsOf(later.startTime) + 2; }, 30000));
    ASSERT_LT(secondsOf(paintedTime(tile)), secondsOf(lastSecond(0)) - 8) << "play came too far before the removal";
    screenshot(QStringLiteral("01_later_file_playing"));
    ASSERT_TRUE(QFile::remove(earlier.path));
    QElapsedTimer sinceRemoved;
    sinceRemoved.start();
    const QString word = QFileInfo(earlier.path).fileName() + QStringLiteral(" was removed");
    qint64 toldAfter = -1;
    int toldAtSecond = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            if (toldAfter < 0 && tile->getBottomText(0) == word) {
                toldAfter = sinceRemoved.elapsed();
                toldAtSecond = paintedTime(tile);
            }
            return toldAfter >= 0;
        },
        30000))
        << "the tile reads \"" << tile->getBottomText(0).toStdString() << "\"";
    EXPECT_LE(toldAfter, 4000);
    EXPECT_LT(secondsOf(toldAtSecond), secondsOf(lastSecond(0)) - 3);
    // The bar keeps the later file's time only.
    ASSERT_TRUE(waitFor(
        [&] { return ui()->timetableView->recordSpan(first, last) && first >= start.addSecs(kFileSeconds - 1); },
        10000))
        << "a bar from " << first.toString(Qt::ISODate).toStdString() << " to "
        << last.toString(Qt::ISODate).toStdString();
    EXPECT_GE(last, start.addSecs(2 * kFileSeconds - 1)) << last.toString(Qt::ISODate).toStdString();
    screenshot(QStringLiteral("02_earlier_file_removed_told"));

    // The later file plays to its last picture, the export running.
    ASSERT_TRUE(waitFor([&] { return paintedTime(tile) >= lastSecond(0); }, 60000)) << paintedTime(tile);
    EXPECT_TRUE(tile->getSite(0)->isExporting(0)) << "the export ended";
    for (const QString &text : said())
        EXPECT_FALSE(text.contains(QLatin1String("ended early"))) << text.toStdString();
    screenshot(QStringLiteral("03_played_to_the_end"));
    messages.clear();
    page()->slotWidgetMousePress(tile, false, false);
    page()->slotWidgetMouseRelease(tile, false);
    avi->trigger();
    EXPECT_EQ(said(), QStringList{QStringLiteral("Avi export success")});
    const QStringList made = newFiles(captures, QStringLiteral("*.avi"), aviBefore);
    ASSERT_EQ(made.size(), 1);
    int after = 0;
    for (const recgen::UnitInfo &u : m_folder.manifest.units)
        after += u.video && u.time > startedAt ? 1 : 0;
    const testsupport::VideoProbe probed = testsupport::probeVideo(QDir(captures).filePath(made.first()));
    EXPECT_GE(probed.frames, after);
    EXPECT_EQ(told.removedOrReplaced, QStringList{QStringLiteral("CAM 1: ") + earlier.path});
    EXPECT_TRUE(told.cutShort.isEmpty()) << told.cutShort.join(QLatin1Char('\n')).toStdString();
}

} // namespace storage_change_acceptance_test
