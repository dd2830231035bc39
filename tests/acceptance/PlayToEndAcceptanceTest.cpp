// Playing a page of channels from the open to the end in the real window:
// every tile comes to show its channel's last picture, also with the
// recordings split into several files per channel, channels starting apart
// and holes between the files, and with the folder going away for a while
// (storage unmounted) and coming back. A stretch in which no tile's time
// moves is a stall: the test names each tile's time and text and keeps a
// screenshot.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <ostream>

#include "Configuration.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OPlayer.h"
#include "PictureCompare.h"
#include "PlayerRun.h"

namespace play_to_end_acceptance_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

struct PlayCase {
    const char *name;
    int channels;
    int width, height, fps;
    int filesPerChannel;
    int secondsPerFile;
    int staggerMs;   // channel c starts c times this late
    int gapSeconds;  // between a channel's files
    // The folder goes away (as storage that is unmounted) once play is a
    // second into the first files, and comes back once a tile tells it
    // cannot read on, or after this long.
    int awayMs = 0;
};

// The case's name, not its bytes: ctest names the test by what this prints,
// and a name that changes with every build loses its timing records.
void PrintTo(const PlayCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlayToEnd : public PlayerRun, public ::testing::WithParamInterface<PlayCase>
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    void makeFolder(const PlayCase &c)
    {
        recgen::FolderSpec spec;
        spec.layout = recgen::Layout::Backup;
        spec.channels = c.channels;
        spec.filesPerChannel = c.filesPerChannel;
        spec.staggerMs = c.staggerMs;
        spec.gapSeconds = c.gapSeconds;
        spec.base.startDate = QDate(2024, 3, 15);
        spec.base.startTime = QTime(10, 0, 0);
        spec.base.video.width = c.width;
        spec.base.video.height = c.height;
        spec.base.video.fps = c.fps;
        spec.base.video.gop = 2 * c.fps;
        spec.base.durationMs = c.secondsPerFile * 1000;
        QString error;
        m_folder.path = m_work.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(m_folder.path, spec, m_folder.manifest, &error)) << error.toStdString();
    }

    // The second of the picture the tile painted last; -1 before any.
    static int paintedSecond(IDPWidget *tile)
    {
        int date = 0, time = 0;
        auto *painter = dynamic_cast<NDWidget *>(tile);
        if (!painter || !painter->paintedDateAndTime(0, date, time) || date < 19700101)
            return -1;
        return time;
    }

    // The channel's last picture: its unit and its file.
    const recgen::UnitInfo *lastUnit(int channel) const
    {
        const recgen::UnitInfo *last = nullptr;
        for (const recgen::UnitInfo &u : m_folder.manifest.units)
            if (u.video && u.channel == channel
                && (!last || u.fileIndex > last->fileIndex
                    || (u.fileIndex == last->fileIndex && u.unitTimeMs > last->unitTimeMs)))
                last = &u;
        return last;
    }

    // ffmpeg's decode of the channel's last picture at `size`.
    QImage lastPicture(int channel, const QSize &size)
    {
        const QString key = QStringLiteral("%1@%2x%3").arg(channel).arg(size.width()).arg(size.height());
        if (!m_last.contains(key)) {
            const recgen::UnitInfo *last = lastUnit(channel);
            QString error;
            const QVector<QImage> decoded =
                last ? testsupport::decodeWithFfmpeg(m_folder.manifest.files[last->fileIndex].elementary,
                                                     QStringLiteral("h264"), size, &error)
                     : QVector<QImage>();
            m_last.insert(key, decoded.isEmpty() ? QImage() : decoded.last());
        }
        return m_last.value(key);
    }

    // Tiles not on their channel's last picture, with what they show.
    QStringList notAtTheEnd()
    {
        QStringList wrong;
        for (IDPWidget *tile : page()->widgets()) {
            const int channel = tile->getChannel(0);
            const recgen::UnitInfo *last = lastUnit(channel);
            QRect area;
            const QImage shown = shownPicture(tile, &area);
            const QImage expected = last && area.width() >= 32 ? lastPicture(channel, area.size()) : QImage();
            const QRect middle = QRect(QPoint(0, 0), area.size())
                                     .adjusted(area.width() / 5, area.height() / 4, -area.width() / 5, -area.height() / 4);
            const double match = expected.isNull() ? 0 : testsupport::psnr(shown, expected, middle);
            if (!last || paintedSecond(tile) != last->time || match < 28.0)
                wrong << QStringLiteral("CAM %1 painted at %2 reads \"%3\" (last picture at %4, PSNR against it %5 dB)")
                             .arg(channel + 1)
                             .arg(paintedSecond(tile))
                             .arg(tile->getBottomText(0))
                             .arg(last ? last->time : -1)
                             .arg(match, 0, 'f', 1);
        }
        return wrong;
    }

    GeneratedFolder m_folder;
    QMap<QString, QImage> m_last;
};

} // namespace

TEST_P(PlayToEnd, EveryTileComesToItsLastPicture)
{
    const PlayCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(makeFolder(c));
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("play-to-end-%1").arg(QLatin1String(c.name))));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(m_folder.path));
    const int files = m_folder.manifest.files.size();
    ASSERT_TRUE(waitFor([&] { return rowCount() == files && listingDone(); }, 60000)) << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(m_folder.manifest.files.front().path, true));
    ASSERT_TRUE(waitFor([&] { return page() && page()->widgets().size() == c.channels; }, 30000));

    // Progress is any tile painting a later second; a loaded machine may
    // play slower than real time, but never stands still this long.
    constexpr int kStallMs = 15000;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QString before;
    bool stalled = false;
    const QString away = m_folder.path + QStringLiteral("-away");
    QElapsedTimer sinceAway;
    const int firstSecond = m_folder.manifest.files.front().startTime;
    for (;;) {
        if (c.awayMs > 0 && !sinceAway.isValid()) {
            int latest = -1;
            for (IDPWidget *tile : page()->widgets())
                latest = qMax(latest, paintedSecond(tile));
            if (latest > firstSecond) {
                ASSERT_TRUE(QDir().rename(m_folder.path, away));
                sinceAway.start();
            }
        } else if (c.awayMs > 0 && QFileInfo::exists(away)) {
            // Away until a tile tells it cannot read its next file (or for
            // awayMs more on a machine too slow to come to it).
            bool told = false;
            for (IDPWidget *tile : page()->widgets())
                told = told || tile->getBottomText(0).contains(QLatin1String("cannot be read"));
            if (told || sinceAway.elapsed() > c.awayMs) {
                screenshot(QStringLiteral("folder-away"));
                ASSERT_TRUE(QDir().rename(away, m_folder.path));
                sinceProgress.restart();
            }
        }
        bool all = true;
        QString now;
        for (IDPWidget *tile : page()->widgets()) {
            const recgen::UnitInfo *last = lastUnit(tile->getChannel(0));
            const int painted = paintedSecond(tile);
            all = all && last && painted >= last->time;
            now += QString::number(painted) + QLatin1Char(' ');
        }
        if (all)
            break;
        if (now != before) {
            before = now;
            sinceProgress.restart();
        } else if (sinceProgress.elapsed() > kStallMs) {
            stalled = true;
            break;
        }
        QTest::qWait(50);
    }
    // ffmpeg's decodes first: the window's thread waits for them, and the
    // time to come to the last picture begins after.
    for (IDPWidget *tile : page()->widgets()) {
        QRect area;
        shownPicture(tile, &area);
        if (area.width() >= 32)
            lastPicture(tile->getChannel(0), area.size());
    }
    QStringList wrong;
    if (!stalled)
        waitFor([&] { return (wrong = notAtTheEnd()).isEmpty(); }, 10000);
    else
        wrong = notAtTheEnd();
    screenshot(QStringLiteral("end"));
    EXPECT_FALSE(stalled) << "no tile moved for " << kStallMs / 1000 << " s";
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PlayToEnd,
    ::testing::Values(PlayCase{"Sixteen640x360ThreeFilesEach", 16, 640, 360, 30, 3, 4, 0, 0, 12000},
                      PlayCase{"SixteenStaggeredWithHoles", 16, 640, 360, 30, 3, 3, 37, 2},
                      PlayCase{"Four1080p", 4, 1920, 1080, 30, 1, 8, 0, 0}),
    [](const ::testing::TestParamInfo<PlayCase> &info) { return std::string(info.param.name); });

} // namespace play_to_end_acceptance_test
