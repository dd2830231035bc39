// A page over a file site driven through random sequences of commands, as
// the window gives them: what each tile paints is checked against a model
// of the generated folder, command by command, with the reader, the
// workers and the tiles held a random moment now and then.

#include "CommandSequences.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace command_sequences_page_test {

using commandsequences::kNoTime;
using sitetest::Picture;
using sitetest::Time;
using sitetest::at;

namespace {

QDateTime toDateTime(const Time &t)
{
    const auto d = t.time_of_day();
    return QDateTime(QDate(2024, 1, 31),
                     QTime(int(d.hours()), int(d.minutes()), int(d.seconds()), int(d.fractional_seconds() / 1000)));
}

Time fromDateTime(const QDateTime &t)
{
    if (!t.isValid() || t.date() != QDate(2024, 1, 31))
        return kNoTime;
    const QTime c = t.time();
    return at(c.hour() * 10000 + c.minute() * 100 + c.second(), c.msec());
}

// The page as the sequences drive it; what its tiles take to paint is what
// they show.
class PageDriver : public commandsequences::Driver
{
public:
    PageDriver(OCDisplayFrame &page, commandsequences::Holds &holds) : m_page(page)
    {
        holds.onPaint = [this](int channel, const Time &t) {
            std::lock_guard<std::mutex> lock(m_lock);
            Picture p;
            p.channel = channel;
            p.time = t;
            p.phase = m_phase;
            m_painted.push_back(p);
        };
        // The notices the tiles show, as they come (a notice gives way to a
        // newer one).
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            for (IDPWidget *tile : m_page.widgets()) {
                auto *painter = dynamic_cast<NDWidget *>(tile);
                if (!painter || !painter->bottomBar())
                    continue;
                const QString notice = painter->bottomBar()->shownNotice().join(QLatin1Char(' '));
                if (notice.contains(QStringLiteral("Damaged data skipped")))
                    m_notices[tile->getChannel(0)].insert(notice);
            }
        });
        m_watch.start(10);
    }

    IDPWidget *tileOf(int channel) const
    {
        for (IDPWidget *tile : m_page.widgets())
            if (tile->getChannel(0) == channel)
                return tile;
        return nullptr;
    }

    int mark() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return ++m_phase;
    }
    std::vector<Picture> shown(int channel, int fromPhase) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<Picture> out;
        for (const Picture &p : m_painted)
            if (p.channel == channel && p.phase >= fromPhase)
                out.push_back(p);
        return out;
    }
    void stepForward() override { m_page.stepForwardSelected(); }
    void stepBackward() override { m_page.stepBackwardSelected(); }
    void pause() override { m_page.pauseSelected(); }
    void play(int speedIndex) override
    {
        if (speedIndex == SPEED_INDEX_NORMAL)
            m_page.resumeSelected();
        else
            m_page.setSelectedPlaySpeed(speedIndex, false);
    }
    void seek(const Time &t) override { m_page.gotoTime(toDateTime(t)); }
    Time recordEdge(bool last) override
    {
        QDateTime out;
        if (!(last ? m_page.gotoLastRecord(out) : m_page.gotoFirstRecord(out)))
            return kNoTime;
        return fromDateTime(out);
    }
    Time still(int channel) override
    {
        IDPWidget *tile = tileOf(channel);
        ISite *site = tile ? tile->getSite(0) : nullptr;
        if (!site)
            return kNoTime;
        Time taken = kNoTime;
        bool came = false;
        m_page.claimCapture(site, channel, [&](const QImage &, const PUSHVIDEO &record) {
            taken = record.date == sitetest::kDate ? at(record.time, record.millisecond) : kNoTime;
            came = true;
        });
        if (!site->requestCapture(channel)) {
            m_page.dropCaptureClaim(site, channel);
            return kNoTime;
        }
        testsupport::waitFor([&] { return came; }, std::chrono::seconds(30));
        if (!came)
            m_page.dropCaptureClaim(site, channel);
        return taken;
    }
    bool startExport(int channel, const QString &path) override
    {
        IDPWidget *tile = tileOf(channel);
        ISite *site = tile ? tile->getSite(0) : nullptr;
        if (!site)
            return false;
        m_exportPath = path;
        site->startExport(path, channel, 1, 0, -1);
        return site->isExporting(channel);
    }
    bool stopExport(int channel) override
    {
        IDPWidget *tile = tileOf(channel);
        ISite *site = tile ? tile->getSite(0) : nullptr;
        if (!site || !site->stopExport(channel) || site->isExporting(channel) || !QFile::exists(m_exportPath))
            return false;
        return !testsupport::haveProgram(QStringLiteral("ffprobe"))
               || commandsequences::probedFrames(m_exportPath) >= 1;
    }
    bool stretchNamed(int channel, const Time &from, const Time &to) override
    {
        // A page tells each stretch of a channel once: a later step over it
        // is not told again. The tile names its ends to a tenth of a second.
        const auto tenths = [](const Time &t, const char *edge) {
            return t.is_not_a_date_time() ? std::string(edge) : commandsequences::clockText(t).substr(0, 10);
        };
        const QString named = QString::fromStdString("Damaged data skipped from " + tenths(from, "the start of the file")
                                                     + " to " + tenths(to, "the end of the file"));
        return m_notices[channel].count(named) > 0;
    }
    std::string namedStretches(int channel) override
    {
        std::string out;
        for (const QString &notice : m_notices[channel])
            out += "[" + notice.toStdString() + "] ";
        return out;
    }
    bool showsEveryPicture() const override { return false; }

private:
    OCDisplayFrame &m_page;
    std::mutex m_lock;
    int m_phase = 0;
    std::vector<Picture> m_painted;
    QTimer m_watch;
    std::map<int, std::set<QString>> m_notices;
    QString m_exportPath;
};

std::string runPageSequence(unsigned seed)
{
    std::mt19937 random(seed);
    const std::unique_ptr<commandsequences::Model> m = commandsequences::randomModel(random);
    if (!m)
        return "no folder";
    commandsequences::Holds holds(seed);
    auto page = std::make_unique<OCDisplayFrame>();
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    page->resize(640, 480);
    page->show();
    PageDriver driver(*page, holds);
    page->openFileCameras(1, QPoint(-1, -1), m->path, toDateTime(at(120000)), m->channels, QString(), QString());
    const std::string where = "seed " + std::to_string(seed) + ", " + m->description;
    const bool opened = testsupport::waitFor(
        [&] {
            if (page->isOpening() || page->widgets().size() != m->channels)
                return false;
            for (int ch = 0; ch < m->channels; ++ch)
                if (driver.shown(ch, 0).empty())
                    return false;
            return true;
        },
        std::chrono::seconds(30));
    if (!opened) {
        page->close();
        return where + ": not every tile painted a picture";
    }
    page->pauseSelected();
    page->gotoTime(toDateTime(at(120001)));
    const bool there = testsupport::waitFor(
        [&] {
            for (int ch = 0; ch < m->channels; ++ch)
                if (commandsequences::lastOf(driver.shown(ch, 0)) != m->atOrAfter(ch, at(120001)))
                    return false;
            return true;
        },
        std::chrono::seconds(30));
    std::string wrong;
    if (!there) {
        wrong = where + ": the paused seek did not paint 12:00:01";
    } else {
        commandsequences::settle(driver, m->channels, 200);
        wrong = commandsequences::runCommands(seed, random, *m, driver, 12);
    }
    page->close();
    return wrong;
}

} // namespace

// Random sequences of every command a page gives its site, on folders drawn
// at random (up to 16 channels, both codecs, mixed rates, staggered starts,
// damage): every command answered in every tile by the picture the
// recording says, from the picture the tile shows. COMMAND_PAGE_SEQUENCES
// and COMMAND_PAGE_FIRST_SEED run more.
TEST(CommandSequencesOnAPage, EveryCommandIsAnsweredInEveryTileFromThePictureItShows)
{
    const unsigned count = commandsequences::envNumber("COMMAND_PAGE_SEQUENCES", 2);
    const unsigned first = commandsequences::envNumber("COMMAND_PAGE_FIRST_SEED", 1);
    int failures = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        const std::string wrong = runPageSequence(seed);
        if (!wrong.empty()) {
            ++failures;
            ADD_FAILURE() << wrong;
        }
    }
    std::cout << "[ page command sequences ] " << count << " run, " << failures << " failed; "
              << commandsequences::tallyText() << std::endl;
}

// Seeds that once failed: a step over damaged pictures that a page named
// only as far as where a repositioning cut the stretch.
class CommandSequencesOnAPageSeed : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(CommandSequencesOnAPageSeed, AnswersEveryCommand)
{
    EXPECT_EQ(runPageSequence(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Kept, CommandSequencesOnAPageSeed, ::testing::Values(2u, 1011u),
                         [](const auto &info) { return "Seed" + std::to_string(info.param); });

} // namespace command_sequences_page_test
