// The page's playback commands and time queries: each reaches the sites of
// the selected tiles with its arguments, the speed colours, the times read
// back from the sites, and a seek through a real file site.

#include "DateHelpers.h"
#include "FakeSite.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCDisplayLayout.h"
#include "OPGLSurface.h"
#include "OPGLWidget.h"
#include "RecGen.h"
#include "SiteInfo.h"
#include "TestSupport.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frame_commands_test {

namespace {

using Calls = std::vector<std::pair<std::string, std::vector<qint64>>>;

// Two recordings of two channels each; tile 0 of the first is clicked and
// tile 1 of the second is added with Ctrl.
struct TwoRecordings {
    std::unique_ptr<OCDisplayFrame> frame{new OCDisplayFrame};
    std::vector<FakeSite *> sites;
    QList<IDPWidget *> tiles;

    TwoRecordings()
    {
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(800, 600);
        frame->makeFileSite = [this](ISite **out) {
            sites.push_back(new FakeSite);
            *out = sites.back();
            return true;
        };
        frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 2, QString(), QString());
        frame->openFileCameras(2, QPoint(-1, -1), QStringLiteral("/nowhere/b"), QDateTime(), 2, QString(), QString());
        tiles = frame->widgets();
        frame->slotWidgetMousePress(tiles[0], false, false);
        frame->slotWidgetMousePress(tiles[3], true, false);
        for (FakeSite *site : sites)
            site->clearCalls();
    }
    FakeSite *a() const { return sites[0]; }
    FakeSite *b() const { return sites[1]; }
};

// The commands a site received, without the look-ups of its own record and
// of its play mode.
Calls commandsOf(FakeSite *site)
{
    Calls out;
    for (const FakeSite::Call &c : site->calls())
        if (c.name != "getSiteInfo" && c.name != "getPlayMode")
            out.emplace_back(c.name, c.args);
    return out;
}

std::vector<qint64> seekArgs(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second(), t.isDaylightTime() ? 1 : 0};
}

const QDateTime kStart(QDate(2024, 1, 31), QTime(12, 0, 0), Qt::LocalTime);
const QDateTime kEnd(QDate(2024, 1, 31), QTime(12, 59, 58), Qt::LocalTime);

} // namespace

TEST(FrameCommands, TheSelectionIsTheClickedTileAndTheCtrlClickedOnesListedOnce)
{
    TwoRecordings page;
    ASSERT_EQ(page.tiles.size(), 4);
    page.frame->slotWidgetMousePress(page.tiles[3], true, false);
    EXPECT_TRUE(page.tiles[0]->isSelected());
    EXPECT_FALSE(page.tiles[1]->isSelected());
    EXPECT_TRUE(page.tiles[3]->isSelected());
    // Ctrl keeps the current tile; a plain click replaces the selection.
    EXPECT_EQ(page.frame->currentWidget(), page.tiles[0]);
    page.a()->clearCalls();
    page.b()->clearCalls();
    page.frame->setSelectedPlaySpeed(10, false);
    EXPECT_EQ(page.a()->callCount("setSpeed"), 1);
    EXPECT_EQ(page.b()->callCount("setSpeed"), 1);

    page.frame->slotWidgetMousePress(page.tiles[1], false, false);
    EXPECT_FALSE(page.tiles[0]->isSelected());
    EXPECT_FALSE(page.tiles[3]->isSelected());
    EXPECT_TRUE(page.tiles[1]->isSelected());
    EXPECT_EQ(page.frame->currentWidget(), page.tiles[1]);
}

TEST(FrameCommands, EachCommandReachesTheSelectedTilesSitesWithItsArguments)
{
    const QDateTime target(QDate(2024, 1, 31), QTime(12, 30, 15), Qt::LocalTime);
    const QDateTime summer(QDate(2024, 7, 1), QTime(9, 8, 7), Qt::LocalTime);
    const std::vector<qint64> none;
    auto resets = [](Calls tail) {
        Calls c{{"resetChannel", {0, 0}}, {"resetChannel", {1, 0}}};
        c.insert(c.end(), tail.begin(), tail.end());
        return c;
    };
    struct Row {
        const char *name;
        std::function<void(TwoRecordings &)> run;
        Calls onA, onB;
    } rows[] = {
        {"step forward", [](TwoRecordings &p) { p.frame->stepForwardSelected(); }, {{"stepForward", none}}, {}},
        {"step backward", [](TwoRecordings &p) { p.frame->stepBackwardSelected(); }, {{"stepBackward", none}}, {}},
        {"pause", [](TwoRecordings &p) { p.frame->pauseSelected(); }, {{"pause", none}}, {}},
        {"resume", [](TwoRecordings &p) { p.frame->resumeSelected(); }, {{"resume", none}}, {}},
        // The speed it leaves says whether play goes on from the picture shown.
        {"reverse x4 with skipping", [](TwoRecordings &p) { p.frame->setSelectedPlaySpeed(4, true); },
         {{"getSpeedIndex", none}, {"setSpeed", {4, 1}}}, {{"getSpeedIndex", none}, {"setSpeed", {4, 1}}}},
        {"forward x64", [](TwoRecordings &p) { p.frame->setSelectedPlaySpeed(14, false); },
         {{"getSpeedIndex", none}, {"setSpeed", {14, 0}}}, {{"getSpeedIndex", none}, {"setSpeed", {14, 0}}}},
        {"seek", [&](TwoRecordings &p) { p.frame->gotoTime(target); }, resets({{"seek", seekArgs(target)}}),
         resets({{"seek", seekArgs(target)}})},
        {"seek in summer time", [&](TwoRecordings &p) { p.frame->gotoTime(summer); },
         resets({{"seek", seekArgs(summer)}}), resets({{"seek", seekArgs(summer)}})},
        {"seek of one site", [&](TwoRecordings &p) { p.frame->gotoTime(target, p.b()); }, {},
         resets({{"seek", seekArgs(target)}})},
        {"seek of a site no selected tile shows", [&](TwoRecordings &p) { FakeSite other;
             p.frame->gotoTime(target, &other); }, {}, {}},
        {"invalid time seeks nowhere", [](TwoRecordings &p) { p.frame->gotoTime(QDateTime()); }, {}, {}},
        {"ten seconds on",
         [](TwoRecordings &p) {
             p.a()->playTime = {true, 20240131, 123015};
             QDateTime now;
             ASSERT_TRUE(p.frame->getCurrentPlayTime(now));
             p.frame->gotoTime(now.addSecs(10));
         },
         {}, {}},
        {"first record: both sites go to the first tile's start",
         [](TwoRecordings &p) {
             p.a()->recordStart = {true, 20240131, 120000};
             QDateTime out;
             EXPECT_TRUE(p.frame->gotoFirstRecord(out));
             EXPECT_EQ(out, kStart);
         },
         {{"getRecordStartTime", none}, {"resetChannel", {0, 0}}, {"resetChannel", {1, 0}}, {"seek", seekArgs(kStart)}},
         resets({{"seek", seekArgs(kStart)}})},
        {"last record: both sites go to the first tile's end",
         [](TwoRecordings &p) {
             p.a()->recordEnd = {true, 20240131, 125958};
             p.b()->recordEnd = {true, 20250101, 0};
             QDateTime out;
             EXPECT_TRUE(p.frame->gotoLastRecord(out));
             EXPECT_EQ(out, kEnd);
         },
         {{"getRecordEndTime", none}, {"resetChannel", {0, 0}}, {"resetChannel", {1, 0}}, {"seek", seekArgs(kEnd)}},
         resets({{"seek", seekArgs(kEnd)}})},
        {"no recorded range: the time given is sought",
         [](TwoRecordings &p) {
             QDateTime out = kEnd;
             EXPECT_TRUE(p.frame->gotoFirstRecord(out));
             EXPECT_EQ(out, kEnd);
         },
         {{"getRecordStartTime", none}, {"resetChannel", {0, 0}}, {"resetChannel", {1, 0}}, {"seek", seekArgs(kEnd)}},
         resets({{"seek", seekArgs(kEnd)}})},
        {"no recorded range and no time given: nothing sought",
         [](TwoRecordings &p) {
             QDateTime out;
             EXPECT_FALSE(p.frame->gotoFirstRecord(out));
             EXPECT_FALSE(out.isValid());
         },
         {{"getRecordStartTime", none}}, {}},
        {"a range that names no time: nothing sought",
         [](TwoRecordings &p) {
             p.a()->recordStart = {true, 20241399, 250000};
             QDateTime out;
             EXPECT_FALSE(p.frame->gotoFirstRecord(out));
             EXPECT_FALSE(out.isValid());
         },
         {{"getRecordStartTime", none}}, {}},
    };
    // The ten-second row (index 11): the play time read, then both sites
    // reset and sought.
    rows[11].onA = {{"getPlayTime", none}};
    for (const auto &c : resets({{"seek", seekArgs(target.addSecs(10))}}))
        rows[11].onA.push_back(c);
    rows[11].onB = resets({{"seek", seekArgs(target.addSecs(10))}});

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TwoRecordings page;
        ASSERT_EQ(page.sites.size(), 2u);
        row.run(page);
        EXPECT_EQ(commandsOf(page.a()), row.onA);
        EXPECT_EQ(commandsOf(page.b()), row.onB);
    }
}

// A picture the site handed on before a seek may still wait in the page's
// queue when the seek blanks the tile: it must not take the blank's place,
// or a paused site's only picture of the new place is held back behind it.
TEST(FrameCommands, APictureOfThePlaceBeforeASeekIsNotShownAfterIt)
{
    TwoRecordings page;
    // The OpenGL tile keeps its pictures in textures: read what it draws.
    auto *gl = dynamic_cast<OPGLWidget *>(page.tiles[0]);
    if (gl) {
        page.frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.frame.get()));
    }
    auto *tile = dynamic_cast<NDWidget *>(page.tiles[0]);
    ASSERT_NE(tile, nullptr);
    auto shownColour = [&]() -> std::optional<QColor> {
        if (gl) {
            gl->surface()->update();
            const QImage drawn = gl->surface()->grabFramebuffer();
            if (drawn.isNull())
                return std::nullopt;
            return drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        }
        const QImage shown = tile->picture(0);
        if (shown.isNull())
            return std::nullopt;
        return shown.pixelColor(10, 10);
    };
    constexpr quint32 kOld = 0xff0000ff, kNew = 0x00ff00ff;
    page.a()->emitSolidPictures(0, 1, 64, 48, kOld);
    // Fired, and queued for the page: no event has run since.
    ASSERT_TRUE(page.a()->waitIdle());
    page.frame->gotoTime(QDateTime(QDate(2024, 1, 31), QTime(12, 0, 1), Qt::LocalTime));
    EXPECT_EQ(page.a()->callCount("seek"), 1);
    page.a()->emitSolidPictures(0, 1, 64, 48, kNew);
    ASSERT_TRUE(page.a()->waitIdle());
    std::optional<QColor> shown;
    EXPECT_TRUE(testsupport::waitFor([&] {
        shown = shownColour();
        return shown && *shown == QColor(0, 255, 0);
    }, std::chrono::seconds(5))) << (shown ? shown->name().toStdString() : "no picture");
}

// Every seek blanks the tiles of the sites it moves, also "first record"
// and "last record": a playing site sends nothing for a channel whose
// pictures end before the target, and the tile would keep the picture of
// the place it left (seen failing: after "last record" while playing, the
// channels that had ended went on showing the pictures of the first seconds).
TEST(FrameCommands, EverySeekBlanksTheTilesOfTheSitesItMoves)
{
    const QDateTime target(QDate(2024, 1, 31), QTime(12, 30, 15), Qt::LocalTime);
    const struct {
        const char *name;
        std::function<void(TwoRecordings &)> seek;
    } rows[] = {
        {"last record",
         [](TwoRecordings &p) {
             p.a()->recordEnd = {true, 20240131, 125958};
             QDateTime out;
             EXPECT_TRUE(p.frame->gotoLastRecord(out));
         }},
        {"first record",
         [](TwoRecordings &p) {
             p.a()->recordStart = {true, 20240131, 120000};
             QDateTime out;
             EXPECT_TRUE(p.frame->gotoFirstRecord(out));
         }},
        {"a time", [&](TwoRecordings &p) { p.frame->gotoTime(target); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TwoRecordings page;
        // Both sites' channels show a picture of the place before.
        for (FakeSite *site : page.sites)
            for (int ch = 0; ch < 2; ++ch)
                site->emitSolidPictures(ch, 1, 64, 48, 0xff0000ff);
        for (FakeSite *site : page.sites)
            ASSERT_TRUE(site->waitIdle());
        auto pictured = [&] {
            for (IDPWidget *tile : page.tiles)
                if (dynamic_cast<NDWidget *>(tile)->isNoVideo())
                    return false;
            return true;
        };
        ASSERT_TRUE(testsupport::waitFor(pictured, std::chrono::seconds(5)));
        row.seek(page);
        // Sought: every tile of both sites (one of each is selected).
        for (int k = 0; k < page.tiles.size(); ++k)
            EXPECT_TRUE(dynamic_cast<NDWidget *>(page.tiles[k])->isNoVideo()) << "tile " << k;
        EXPECT_EQ(page.a()->callCount("resetChannel"), 2);
        EXPECT_EQ(page.b()->callCount("resetChannel"), 2);
    }
}

// The site may still hand on a picture of the place it leaves while the
// seek is being issued, after the page counted the seek: the place the
// picture tells keeps it off the blank tile, and the new place's pictures
// show (seen failing: once in several clicks on the timeline while playing,
// a channel that had ended kept a picture from before the click).
TEST(FrameCommands, APictureTheSiteTellsIsOfTheLeftPlaceIsNotShownAfterTheSeek)
{
    TwoRecordings page;
    auto *tile = dynamic_cast<NDWidget *>(page.tiles[0]);
    ASSERT_NE(tile, nullptr);
    // The OpenGL tile keeps its pictures in textures: read what it draws.
    auto *gl = dynamic_cast<OPGLWidget *>(page.tiles[0]);
    if (gl) {
        page.frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.frame.get()));
    }
    auto shownColour = [&]() -> QColor {
        if (gl) {
            gl->surface()->update();
            const QImage drawn = gl->surface()->grabFramebuffer();
            return drawn.isNull() ? QColor() : drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        }
        const QImage shown = tile->picture(0);
        return shown.isNull() ? QColor() : shown.pixelColor(10, 10);
    };
    page.a()->emitSolidPictures(0, 1, 64, 48, 0xff0000ff, 1);
    ASSERT_TRUE(page.a()->waitIdle());
    ASSERT_TRUE(testsupport::waitFor([&] { return !tile->isNoVideo(); }, std::chrono::seconds(5)));

    page.frame->gotoTime(QDateTime(QDate(2024, 1, 31), QTime(12, 0, 1), Qt::LocalTime));
    ASSERT_TRUE(tile->isNoVideo());
    // Of place 1, handed on after the seek began.
    page.a()->emitSolidPictures(0, 1, 64, 48, 0xff0000ff, 1);
    ASSERT_TRUE(page.a()->waitIdle());
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(tile->isNoVideo()) << "a picture of the place left took the blank's place";

    page.a()->emitSolidPictures(0, 1, 64, 48, 0x00ff00ff, 2);
    ASSERT_TRUE(page.a()->waitIdle());
    EXPECT_TRUE(testsupport::waitFor([&] { return !tile->isNoVideo() && shownColour() == QColor(0, 255, 0); },
                                     std::chrono::seconds(5)))
        << "the new place's picture did not show: " << shownColour().name().toStdString();
}

TEST(FrameCommands, WithNothingSelectedEveryCommandAndQueryDoesNothing)
{
    TwoRecordings page;
    page.a()->recordStart = {true, 20240131, 120000};
    page.a()->recordEnd = {true, 20240131, 125958};
    page.frame->deselectAllWidgets();
    page.frame->stepForwardSelected();
    page.frame->stepBackwardSelected();
    page.frame->pauseSelected();
    page.frame->resumeSelected();
    page.frame->setSelectedPlaySpeed(12, false);
    page.frame->gotoTime(kStart);
    // The two range jumps answer true and seek nothing.
    QDateTime out;
    EXPECT_TRUE(page.frame->gotoFirstRecord(out));
    EXPECT_TRUE(page.frame->gotoLastRecord(out));
    EXPECT_FALSE(out.isValid());
    int channel = -5, speed = -5;
    qulonglong id = 99;
    QString path = QStringLiteral("x");
    EXPECT_FALSE(page.frame->getSelectedChannel(channel));
    EXPECT_FALSE(page.frame->getSelectedSiteId(id));
    EXPECT_FALSE(page.frame->getSelectedFilePath(path));
    EXPECT_FALSE(page.frame->getPlaySpeed(speed));
    EXPECT_EQ(page.frame->getSelectedSiteKind(), 0);
    EXPECT_FALSE(page.frame->isSelectedSitePaused());
    EXPECT_EQ(channel, -5);
    EXPECT_EQ(speed, -5);
    EXPECT_EQ(id, 99u);
    EXPECT_EQ(path, QStringLiteral("x"));
    EXPECT_TRUE(commandsOf(page.a()).empty());
    EXPECT_TRUE(commandsOf(page.b()).empty());
}

TEST(FrameCommands, WithoutARecordedRangeTheQueriesKeepTheTimeGivenAndTheLastRecordIsNow)
{
    TwoRecordings page;
    QDateTime out = kStart;
    EXPECT_TRUE(page.frame->getFirstRecordTime(out));
    EXPECT_TRUE(page.frame->getLastRecordTime(out));
    EXPECT_EQ(out, kStart);

    const QDateTime before = wallClockAsRecorded().addSecs(-1);
    QDateTime last;
    EXPECT_TRUE(page.frame->gotoLastRecord(last));
    EXPECT_GE(last, before);
    EXPECT_LE(last, wallClockAsRecorded().addSecs(1));
    EXPECT_EQ(page.a()->lastCall("seek").args, seekArgs(last));
    EXPECT_EQ(page.b()->lastCall("seek").args, seekArgs(last));
}

// On the nights a zone's clocks change, the times the sites answer are the
// recording's: read back, moved on and sought as stated, whatever the
// machine's zone (the hour its clocks skip included).
TEST(FrameCommands, TimesOfAClockChangeNightAreReadAndSoughtAsTheRecordingStatesThem)
{
    using Answer = FakeSite::TimeAnswer;
    const Answer answers[] = {
        {true, 20240331, 15959}, {true, 20240331, 20000}, {true, 20240331, 20159}, {true, 20240331, 30000},
        {true, 20241027, 23000}, {true, 20241027, 25959}, {true, 20241027, 30005},
    };
    // The six fields a seek carries, without the daylight-saving flag.
    auto fields = [](const std::vector<qint64> &args) { return std::vector<qint64>(args.begin(), args.begin() + 6); };
    auto stated = [](const Answer &a, int plusSeconds = 0) {
        const qint64 s = (a.time / 10000) * 3600 + (a.time / 100 % 100) * 60 + a.time % 100 + plusSeconds;
        return std::vector<qint64>{a.date / 10000, a.date / 100 % 100, a.date % 100, s / 3600, s / 60 % 60, s % 60};
    };
    for (const char *zone : {"Europe/Berlin", "America/New_York", "UTC"}) {
        testsupport::ProcessTimeZone tz(zone);
        for (const Answer &a : answers) {
            SCOPED_TRACE(testing::Message() << zone << " " << a.date << " " << a.time);
            TwoRecordings page;
            page.a()->playTime = a;
            page.a()->seekTime = a;
            page.a()->channelPlayTime = a;
            page.a()->recordStart = a;
            page.a()->recordEnd = a;
            QDateTime play, seek, channel, first, last;
            ASSERT_TRUE(page.frame->getCurrentPlayTime(play));
            ASSERT_TRUE(page.frame->getCurrentSeekTime(seek));
            ASSERT_TRUE(page.frame->getCurrentChannelTime(channel));
            ASSERT_TRUE(page.frame->getLastRecordTime(last));
            ASSERT_TRUE(page.frame->getFirstRecordTime(first));
            for (const QDateTime *t : {&play, &seek, &channel, &first, &last}) {
                ASSERT_TRUE(t->isValid());
                EXPECT_EQ(t->date().year() * 10000 + t->date().month() * 100 + t->date().day(), a.date);
                EXPECT_EQ(t->time().hour() * 10000 + t->time().minute() * 100 + t->time().second(), a.time);
            }

            // "last record": both sites go to the recording's last time.
            QDateTime out;
            ASSERT_TRUE(page.frame->gotoLastRecord(out));
            EXPECT_EQ(fields(page.a()->lastCall("seek").args), stated(a));
            EXPECT_EQ(fields(page.b()->lastCall("seek").args), stated(a));
            // Ten seconds on from the play time: plain recorded seconds.
            page.frame->gotoTime(play.addSecs(10));
            EXPECT_EQ(fields(page.a()->lastCall("seek").args), stated(a, 10));
            page.frame->gotoTime(play.addSecs(-10));
            EXPECT_EQ(fields(page.b()->lastCall("seek").args), stated(a, -10));
        }
    }
}

TEST(FrameCommands, VolumeZeroSwitchesSoundOffOnEverySiteAndALouderVolumeLeavesItOff)
{
    TwoRecordings page;
    // The current tile shows channel 1 of the first recording.
    page.frame->slotWidgetMousePress(page.tiles[1], false, false);
    page.frame->setAudioOn(true);
    for (FakeSite *site : page.sites) {
        EXPECT_EQ(site->lastCall("setAudioEnabled").args, std::vector<qint64>{1});
        EXPECT_EQ(site->lastCall("setAudioChannel").args, std::vector<qint64>{1});
        site->clearCalls();
    }
    page.frame->setVolume(0);
    EXPECT_FALSE(page.frame->isAudioOn());
    for (FakeSite *site : page.sites) {
        EXPECT_EQ(site->lastCall("setAudioEnabled").args, std::vector<qint64>{0});
        EXPECT_EQ(site->lastCall("setAudioChannel").args, std::vector<qint64>{1});
        site->clearCalls();
    }
    page.frame->setVolume(50);
    EXPECT_FALSE(page.frame->isAudioOn());
    for (FakeSite *site : page.sites)
        EXPECT_EQ(site->callCount("setAudioEnabled"), 0);
}

TEST(FrameCommands, SpeedColours)
{
    const struct {
        int index;
        QColor colour;
    } rows[] = {
        {0, QColor(10, 10, 250, 220)},  {1, QColor(10, 10, 220, 200)},  {2, QColor(20, 20, 200, 180)},
        {3, QColor(30, 30, 180, 180)},  {4, QColor(40, 40, 160, 160)},  {5, QColor(50, 50, 140, 120)},
        {6, QColor(50, 50, 120, 100)},  {7, QColor(0, 0, 0, 80)},       {8, QColor(0, 0, 0, 80)},
        {9, QColor(140, 50, 50, 160)},  {10, QColor(160, 50, 50, 180)}, {11, QColor(180, 40, 40, 200)},
        {12, QColor(200, 30, 30, 200)}, {13, QColor(220, 20, 20, 230)}, {14, QColor(240, 10, 10, 230)},
        {15, QColor(240, 10, 10, 230)}, {16, QColor(0, 0, 0, 80)},      {-1, QColor(0, 0, 0, 80)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(OCDisplayFrame::speedColor(row.index), row.colour);
    }
}

TEST(FrameCommands, TimeQueriesFollowWhatTheSitesAnswer)
{
    const QDateTime t(QDate(2024, 1, 31), QTime(12, 0, 9), Qt::LocalTime);
    const QDateTime before(QDate(2000, 1, 1), QTime(0, 0, 0), Qt::LocalTime);
    using Answer = FakeSite::TimeAnswer;
    const struct {
        const char *name;
        Answer answer;
        bool ok;
    } rows[] = {
        {"no answer", {false, 20240131, 120009}, false},
        {"a time", {true, 20240131, 120009}, true},
        {"no such month", {true, 20241331, 120009}, false},
        {"no such hour", {true, 20240131, 250009}, false},
        {"day zero", {true, 20240100, 120009}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TwoRecordings page;
        page.a()->playTime = row.answer;
        page.a()->seekTime = row.answer;
        page.a()->channelPlayTime = row.answer;
        QDateTime play = before, seek = before, channel = before;
        EXPECT_EQ(page.frame->getCurrentPlayTime(play), row.ok);
        EXPECT_EQ(page.frame->getCurrentSeekTime(seek), row.ok);
        EXPECT_EQ(page.frame->getCurrentChannelTime(channel), row.ok);
        for (const QDateTime *out : {&play, &seek, &channel})
            EXPECT_EQ(*out, row.ok ? t : before);
        EXPECT_EQ(page.a()->lastCall("getChannelPlayTime").args, std::vector<qint64>{0});
        EXPECT_EQ(commandsOf(page.b()), Calls{});
    }

    // Played forward past every channel's last unit, a press plays again:
    // the button offers play. The readers finish seconds before the clock
    // comes to the end: until it does, the button still offers pause.
    const struct {
        int mode;
        bool finished;
        int clock; // hhmmss of the play time; the recording ends at 10:00:30
        bool paused;
    } modes[] = {{PLAY_MODE_FORWARD, false, 100030, false},     {PLAY_MODE_REVERSE, false, 100030, false},
                 {PLAY_MODE_STEP_FORWARD, false, 100030, true}, {PLAY_MODE_STEP_BACKWARD, false, 100030, true},
                 {PLAY_MODE_PAUSE, false, 100030, true},        {PLAY_MODE_FORWARD, true, 100030, true},
                 {PLAY_MODE_FORWARD, true, 100027, false},      {PLAY_MODE_REVERSE, true, 100030, false},
                 {PLAY_MODE_PAUSE, true, 100030, true}};
    for (const auto &m : modes) {
        SCOPED_TRACE(testing::Message() << m.mode << (m.finished ? " finished" : "") << " at " << m.clock);
        TwoRecordings page;
        page.a()->playMode = m.mode;
        page.a()->finished = m.finished;
        page.a()->recordEnd = {true, 20240131, 100030};
        page.a()->playTime = {true, 20240131, m.clock};
        page.b()->playMode = PLAY_MODE_PAUSE;
        EXPECT_EQ(page.frame->isSelectedSitePaused(), m.paused);
    }

    TwoRecordings page;
    page.a()->speedIndex = 11;
    int speed = 0, channel = -1;
    qulonglong id = 0;
    QString path;
    EXPECT_TRUE(page.frame->getPlaySpeed(speed));
    EXPECT_EQ(speed, 11);
    EXPECT_EQ(page.frame->getSelectedSiteKind(), 2);
    EXPECT_TRUE(page.frame->getSelectedFilePath(path));
    EXPECT_EQ(path, QStringLiteral("/nowhere/a"));
    EXPECT_TRUE(page.frame->getSelectedSiteId(id));
    EXPECT_EQ(id, page.a()->info.siteKey);
    EXPECT_TRUE(page.frame->getSelectedChannel(channel));
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(page.frame->widgetCount(), 4);
}

TEST(FrameCommands, ThePageAfterTheShownOneGetsItsDisplaySizes)
{
    std::unique_ptr<OCDisplayFrame> frame(new OCDisplayFrame);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(800, 600);
    std::vector<FakeSite *> sites;
    frame->makeFileSite = [&](ISite **out) {
        sites.push_back(new FakeSite);
        *out = sites.back();
        return true;
    };
    frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/nowhere/a"), QDateTime(), 20, QString(), QString());
    // Past the first few, the tiles come a few per turn of the event loop.
    EXPECT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));
    ASSERT_EQ(frame->widgetCount(), 20);
    const int rows = frame->layoutModel()->getRowCount();
    ASSERT_GE(rows, 2);
    const int cells = rows * rows;
    const struct {
        int direction, index, first;
    } cases[] = {
        {2, 0, cells % 20},              // the next page
        {1, cells, 0},                   // the previous page
        {1, 0, std::max(0, 20 - cells)}, // before the first page wraps, never below 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.direction * 100 + c.index);
        sites[0]->clearCalls();
        frame->preparePageStreams(c.direction, c.index);
        std::vector<qint64> channels;
        for (const FakeSite::Call &call : sites[0]->calls())
            if (call.name == "setChannelDisplaySize")
                channels.push_back(call.args[1]);
        std::vector<qint64> expected;
        for (int k = c.first; k < c.first + cells && k < 20; ++k)
            expected.push_back(k);
        EXPECT_EQ(channels, expected);
    }
}

// Also on the nights a zone's clocks change, with the process in that zone:
// the seek lands on the recorded second asked for, and "last record" on the
// recording's last picture.
TEST(FrameCommandsRealSite, ASeekThroughThePageBringsEverySelectedTileToTheTargetSecond)
{
    const struct {
        const char *zone;
        QDate day;
        QTime start, target;
    } cases[] = {
        {"UTC", {2024, 1, 31}, {12, 0, 0}, {12, 0, 8}},
        {"Europe/Berlin", {2024, 3, 31}, {1, 59, 55}, {2, 0, 3}},  // the hour Berlin skips
        {"Europe/Berlin", {2024, 10, 27}, {2, 59, 55}, {3, 0, 3}}, // out of the hour it repeats
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.day.toString(Qt::ISODate).toStdString());
        testsupport::ProcessTimeZone tz(c.zone);
        QTemporaryDir dir;
        recgen::FolderSpec spec;
        spec.channels = 4;
        spec.base.startDate = c.day;
        spec.base.startTime = c.start;
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = 20;
        spec.base.video.gop = 10;
        spec.base.durationMs = 12000;
        recgen::Manifest manifest;
        QString error;
        const QString folder = dir.path() + QStringLiteral("/rec");
        ASSERT_TRUE(recgen::writeFolder(folder, spec, manifest, &error)) << error.toStdString();

        OCDisplayFrame frame;
        frame.setAttribute(Qt::WA_DeleteOnClose, false);
        frame.resize(640, 480);
        frame.show();
        frame.openFileCameras(1, QPoint(-1, -1), folder, QDateTime(), 4, QString(), QString());
        const QList<IDPWidget *> tiles = frame.widgets();
        ASSERT_EQ(tiles.size(), 4);
        frame.slotWidgetMousePress(tiles[1], false, false);
        frame.slotWidgetMousePress(tiles[2], true, false);
        frame.slotWidgetMousePress(tiles[3], true, false);
        auto frameTime = [](IDPWidget *tile) {
            QDateTime t;
            return tile->getFrameDateTime(t, 0) ? t : QDateTime();
        };
        ASSERT_TRUE(testsupport::waitFor([&] {
            for (IDPWidget *tile : tiles)
                if (!frameTime(tile).isValid())
                    return false;
            return true;
        })) << "not every tile received a picture";

        const QDateTime target = recordedTime(c.day, c.target);
        frame.gotoTime(target);
        // Pictures already on their way may still land; the first one at or
        // past the target must be of the target second itself.
        QDateTime firstAfter[4];
        EXPECT_TRUE(testsupport::waitFor([&] {
            bool all = true;
            for (int i = 1; i < 4; ++i) {
                const QDateTime t = frameTime(tiles[i]);
                if (!firstAfter[i].isValid() && t.isValid() && t >= target)
                    firstAfter[i] = t;
                all = all && firstAfter[i].isValid();
            }
            return all;
        })) << "a selected tile never reached the target";
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(firstAfter[i].toString(Qt::ISODate).toStdString(), target.toString(Qt::ISODate).toStdString())
                << "tile " << i;

        // "last record": the recording's last second, and its pictures.
        QDateTime last;
        ASSERT_TRUE(frame.gotoLastRecord(last));
        const QDateTime lastPicture = recordedTime(c.day, c.start).addSecs(11);
        EXPECT_EQ(last.toString(Qt::ISODate).toStdString(), lastPicture.toString(Qt::ISODate).toStdString());
        EXPECT_TRUE(testsupport::waitFor([&] {
            const QDateTime t = frameTime(tiles[1]);
            return t.isValid() && t.secsTo(lastPicture) == 0;
        })) << frameTime(tiles[1]).toString(Qt::ISODate).toStdString();
        frame.close();
    }
}

} // namespace frame_commands_test
