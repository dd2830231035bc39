// Property: a folder opened with "Multi" from any of its rows, in the window
// as the program starts it, opens every channel of the folder into the page
// (a tile each, a picture or "No Data" once the open is over), and the
// timeline's bars of the channel it shows begin at each recording's first
// picture and end where its last picture's time ends, at several zooms.
// Folders come from a seed: 1 to 16 channels, recordings that start and end
// anywhere (to the millisecond), chained files, holes, midnight.
//
// MULTI_OPEN_SEED and MULTI_OPEN_CASES choose the seed and the number of
// cases.

#include <QApplication>
#include <QElapsedTimer>
#include <QParallelAnimationGroup>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <random>
#include <sstream>

#include "Configuration.h"
#include "FileListRows.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "OCDisplayFrame.h"
#include "OCTimeTableGraphicsView.h"
#include "OCTimeTableWidget.h"
#include "OPlayer.h"
#include "PlayerRun.h"
#include "SiteInfo.h"
#include "SpanFolder.h"

namespace multi_open_property_test {

using namespace acceptance;
using dialogtest::waitFor;

namespace {

struct Case {
    quint32 seed = 0;
    int channels = 0;
    int fps = 10;
    QVector<SpanFile> files;
    int row = 0;  // the file whose row is double-clicked
};

Case generate(quint32 seed)
{
    std::mt19937 rng(seed);
    auto between = [&rng](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); };
    Case c;
    c.seed = seed;
    c.channels = int(between(1, 16));
    c.fps = between(0, 1) == 0 ? 5 : 10;
    const QDateTime day(QDate(2024, 1, 31), QTime(0, 0), Qt::UTC);
    // Now and then just before midnight, so that recordings run into the
    // next day.
    const QDateTime base = between(0, 3) == 0 ? day.addSecs(23 * 3600 + 59 * 60 - between(0, 60))
                                              : day.addSecs(10 * 3600 + between(0, 600));
    for (int channel = 0; channel < c.channels; ++channel) {
        QDateTime at = base.addMSecs(between(-60000, 60000));
        const int files = int(between(1, 3));
        for (int k = 0; k < files; ++k) {
            SpanFile f;
            f.channel = channel;
            f.start = at;
            // Whole pictures: the last one at start + duration - 1 / fps.
            const int step = 1000 / c.fps;
            f.durationMs = int(between(2000 / step, 30000 / step)) * step;
            c.files.append(f);
            // Chained (the next one where this one ends) or after a hole.
            const qint64 hole = between(0, 2) == 0 ? 0 : between(1, 90000);
            at = at.addMSecs(f.durationMs + hole);
        }
    }
    c.row = int(between(0, c.files.size() - 1));
    return c;
}

std::string describe(const Case &c)
{
    std::ostringstream s;
    s << "seed " << c.seed << ": " << c.channels << " channels at " << c.fps << " pictures a second, row " << c.row
      << ":";
    for (const SpanFile &f : c.files)
        s << " [ch" << f.channel + 1 << " " << f.start.toString(Qt::ISODateWithMs).toStdString() << " +"
          << f.durationMs << "ms]";
    return s.str();
}

class MultiOpenProperty : public PlayerRun
{
protected:
    void SetUp() override
    {
        PlayerRun::SetUp();
        chooseNormalDisplay();
    }

    void check(const Case &c);
    // The viewport x of a time on the timeline, to the millisecond.
    bool exactX(const QDateTime &t, double &x) const
    {
        OCTimeTableGraphicsView *view = ui()->timetableView;
        const QDateTime second = QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC);
        QPoint a(0, 0), b(0, 0);
        if (!view->timeToX(second, a) || !view->timeToX(second.addSecs(1), b))
            return false;
        x = a.x() + (b.x() - a.x()) * double(second.msecsTo(t)) / 1000.0;
        return true;
    }
    int m_folders = 0;
};

void MultiOpenProperty::check(const Case &c)
{
    SCOPED_TRACE(describe(c));
    GeneratedFolder folder;
    QString error;
    const QString path = m_work.path() + QStringLiteral("/case%1").arg(++m_folders);
    ASSERT_TRUE(writeSpanFolder(path, c.files, c.fps, 64, 48, folder, &error)) << error.toStdString();
    QMetaObject::invokeMethod(window(), "slotCloseAllCurrentPage");
    ASSERT_TRUE(waitFor([&] { return page()->widgets().isEmpty(); }, 10000));
    ASSERT_NO_FATAL_FAILURE(chooseFolder(folder.path));
    ASSERT_TRUE(waitFor([&] { return rowCount() == folder.manifest.files.size() && listingDone(); }, 30000))
        << rowCount();
    ASSERT_NO_FATAL_FAILURE(openRow(folder.manifest.files[c.row].path, true));
    QElapsedTimer sinceOpen;
    sinceOpen.start();

    // Every channel of the folder has its tile on the folder's site, with a
    // picture or "No Data"; the grid's other cells say "No Channel".
    const int grid = filelist::gridForChannels(c.channels);
    QString seen;
    const bool opened = waitFor([&] {
        const QList<IDPWidget *> tiles = page()->widgets();
        QStringList words;
        QSet<int> channels;
        bool all = tiles.size() == grid;
        for (IDPWidget *tile : tiles) {
            const int channel = tile->getChannel(0);
            ISite *site = tile->getSite(0);
            const bool onSite = site && site->getSiteInfo() && (site->getSiteInfo()->channelMask >> channel & 1);
            const QString word = tile->getBottomText(0);
            words << QStringLiteral("CAM %1 %2").arg(channel + 1).arg(word);
            channels << channel;
            if (!onSite || (channel < c.channels ? word == QStringLiteral("No Channel") || word.isEmpty()
                                                 : word != QStringLiteral("No Channel")))
                all = false;
        }
        seen = words.join(QStringLiteral(", "));
        for (int channel = 0; channel < c.channels; ++channel)
            all = all && channels.contains(channel);
        return all;
    }, 30000);
    ASSERT_TRUE(opened) << seen.toStdString();

    // The page starts at the row's time: every channel with data there
    // shows a picture of it, and no channel shows one from far later (the
    // page moved to where some other channel's data begin).
    const QDateTime target = folder.manifest.files[c.row].path.isEmpty() ? QDateTime()
                                                                          : c.files[c.row].start.addMSecs(-c.files[c.row].start.time().msec());
    QSet<int> atTarget;
    for (int i = 0; i < folder.manifest.files.size(); ++i) {
        const PictureSpan p = pictureSpan(folder.manifest, i, c.fps);
        if (p.first <= target.addSecs(1) && p.end > target.addSecs(2))
            atTarget << folder.manifest.files[i].channel;
    }
    const auto pictureTimeOf = [](IDPWidget *tile) {
        int date = 0, time = 0;
        if (!tile->getFrameDateAndTime(date, time, 0) || date < 19700101)
            return QDateTime();
        return QDateTime(QDate(date / 10000, date / 100 % 100, date % 100),
                         QTime(time / 10000, time / 100 % 100, time % 100), Qt::UTC);
    };
    QString times;
    const bool shownAtTarget = waitFor([&] {
        QStringList seenTimes;
        bool all = true;
        for (IDPWidget *tile : page()->widgets()) {
            const QDateTime t = pictureTimeOf(tile);
            seenTimes << QStringLiteral("CAM %1 %2").arg(tile->getChannel(0) + 1).arg(t.toString(Qt::ISODate));
            if (atTarget.contains(tile->getChannel(0)) && !t.isValid())
                all = false;
        }
        times = seenTimes.join(QStringLiteral(", "));
        return all;
    }, 20000);
    EXPECT_TRUE(shownAtTarget) << times.toStdString();
    const QDateTime latest = target.addMSecs(sinceOpen.elapsed() + 3000);
    for (IDPWidget *tile : page()->widgets()) {
        const QDateTime t = pictureTimeOf(tile);
        EXPECT_TRUE(!t.isValid() || t <= latest)
            << "CAM " << tile->getChannel(0) + 1 << " shows " << t.toString(Qt::ISODate).toStdString() << " on a page opened at "
            << target.toString(Qt::ISODate).toStdString() << " " << sinceOpen.elapsed() << " ms ago";
    }

    // The bars of the channel the timeline shows.
    OCTimeTableWidget *strip = ui()->wgTimeTable;
    OCTimeTableGraphicsView *view = ui()->timetableView;
    ASSERT_TRUE(waitFor([&] { return strip->loader().channel() >= 0 && !view->records(false).isEmpty(); }, 15000));
    const int shown = strip->loader().channel();
    ASSERT_LT(shown, c.channels);
    struct Span {
        QDateTime first, end;
    };
    QVector<Span> spans;
    for (int i = 0; i < folder.manifest.files.size(); ++i)
        if (folder.manifest.files[i].channel == shown) {
            const PictureSpan p = pictureSpan(folder.manifest, i, c.fps);
            spans.append({p.first, p.end});
        }
    ASSERT_FALSE(spans.isEmpty());
    // In time: each recording's first picture begins a bar unless another
    // recording's bar ends there (chained), and its end ends one unless
    // another begins there.
    const QList<TIMETABLE_RECORD *> &runs = view->records(false);
    for (const Span &s : spans) {
        const bool chainedBefore = std::any_of(spans.begin(), spans.end(), [&](const Span &o) { return o.end == s.first; });
        const bool chainedAfter = std::any_of(spans.begin(), spans.end(), [&](const Span &o) { return o.first == s.end; });
        const bool begins = std::any_of(runs.begin(), runs.end(), [&](const TIMETABLE_RECORD *r) { return r->start == s.first; });
        const bool ends = std::any_of(runs.begin(), runs.end(), [&](const TIMETABLE_RECORD *r) { return r->end == s.end; });
        EXPECT_TRUE(begins || chainedBefore) << "no bar begins at " << s.first.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_TRUE(ends || chainedAfter) << "no bar ends at " << s.end.toString(Qt::ISODateWithMs).toStdString();
    }
    // On the screen, at several zooms: each end where its time lies.
    for (const Span &s : spans) {
        for (const bool end : {false, true}) {
            const QDateTime t = end ? s.end : s.first;
            for (const qint64 half : {15, 120, 1800}) {
                view->showRange(t.addSecs(-half), t.addSecs(half), false);
                for (QParallelAnimationGroup *group : {view->groupA(), view->groupB()})
                    if (group && group->state() == QAbstractAnimation::Running)
                        group->setCurrentTime(group->totalDuration());
                double x = 0;
                if (!exactX(t, x))
                    continue;
                // A bar shorter than a pixel is drawn one pixel wide.
                double nearest = 1e9, off = 1e9;
                for (const TIMETABLE_RECORD *run : view->records(false)) {
                    const double left = view->viewportTransform().map(run->bar.topLeft()).x();
                    const double edge = end ? view->viewportTransform().map(run->bar.topRight()).x() : left;
                    // Columns are whole pixels and the scroll rounds: the
                    // time lies from half a pixel before x to a pixel and a
                    // half after.
                    const double reach = end && run->bar.width() <= 1.0 + 1e-9 ? 2.5 : 1.5;
                    const double miss = edge < x - 0.5 ? x - 0.5 - edge : edge > x + reach ? edge - x - reach : 0.0;
                    if (miss < off) {
                        off = miss;
                        nearest = edge;
                    }
                }
                EXPECT_LE(off, 1e-6) << "CAM " << shown + 1 << (end ? " end " : " start ")
                                    << t.toString(Qt::ISODateWithMs).toStdString() << " at +-" << half
                                    << " s: drawn at " << nearest << ", data at " << x;
            }
        }
    }
}

} // namespace

// Seeds that failed once: a recording whose first picture lies in the
// day's last second, past its whole second (23:59:59.203), over midnight.
TEST_F(MultiOpenProperty, SeedsThatFailedOnce)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("multi_open_property_seeds")));
    window()->resize(1300, 877);
    for (const quint32 seed : {500253u})
        check(generate(seed));
}

TEST_F(MultiOpenProperty, EveryChannelOpensAndEveryBarEndsAtItsData)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("multi_open_property")));
    window()->resize(1300, 877);
    if (!window()->slotBottomBarVisible())
        QTest::mouseClick(ui()->pbShowHideBottomBar, Qt::LeftButton);
    bool ok = false;
    const quint32 seed = quint32(qEnvironmentVariableIntValue("MULTI_OPEN_SEED", &ok));
    const quint32 first = ok ? seed : 20241217u;
    const int cases = qEnvironmentVariableIsSet("MULTI_OPEN_CASES") ? qEnvironmentVariableIntValue("MULTI_OPEN_CASES") : 24;
    for (int i = 0; i < cases && !HasFailure(); ++i)
        check(generate(first + quint32(i)));
    screenshot(QStringLiteral("last_case"));
}

} // namespace multi_open_property_test
