// A tile's notice (a recording cut short, removed, unreadable, damaged data
// skipped) on pages of every size and in every language: it shows on every
// tile, ahead of the date and the mode text, with what happened whole; and
// "cannot be read" stands for as long as the reads fail.

#include "FakeSite.h"
#include "LanguageGuard.h"
#include "MediaSourceCodes.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "SiteRecords.h"
#include "TestSupport.h"
#include "TileKind.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <cstdlib>
#include <thread>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tile_notice_test {

namespace {

class NoticeSite : public FakeSite
{
public:
    using FakeSite::FakeSite;
    void open(const SITEINFO *in) override { info = *in; }
    SITEINFO *getSiteInfo() override { return &info; }
};

const char kPath[] = "/r/a/ch01_20240131_100000.ssf";
const char kName[] = "ch01_20240131_100000.ssf";

struct Notice {
    const char *what;
    int code;
    const char *source;  // the page's text, %1 the file's name or %1 %2 the times
};

const Notice kNotices[] = {
    {"cut short", SOURCE_STATUS_FILE_CUT_SHORT, "%1 was cut short: the recording ends here"},
    {"cut after it was read", SOURCE_STATUS_FILE_CUT_AFTER_READ, "%1 was cut short after it was read"},
    {"removed", SOURCE_STATUS_FILE_REMOVED, "%1 was removed"},
    {"replaced", SOURCE_STATUS_FILE_CHANGED, "%1 was replaced: the recording ends here"},
    {"cannot be read", SOURCE_STATUS_FILE_UNREADABLE, "%1 cannot be read: trying again"},
    {"damaged", SOURCE_STATUS_DATA_SKIPPED, "Damaged data skipped from %1 to %2"},
};

QString squeezed(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

// A 64x48 picture of the channel at 2024-01-31 time, through the site's
// picture callback as the engine hands it on.
void pushPicture(NoticeSite *site, int channel, int time, std::vector<quint8> &pixels)
{
    PUSHVIDEO v;
    v.site = site;
    v.channel = channel;
    v.pixels = pixels.data();
    v.width = 64;
    v.height = 48;
    v.byteSize = 64 * 48 * 4;
    v.sourceWidth = 64;
    v.sourceHeight = 48;
    v.date = 20240131;
    v.time = time;
    site->info.videoCallback(&v, false);
}

class TileNotice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new OCDisplayFrame;
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->clock = [this] { return clockMs; };
        frame->makeFileSite = [this](ISite **out) {
            auto *site = new NoticeSite(&destroyed);
            sites.push_back(site);
            *out = site;
            return true;
        };
    }
    void TearDown() override { delete frame; }

    // A page of `count` tiles in a page area of `size`, each tile playing.
    QList<IDPWidget *> openPage(int count, QSize size)
    {
        frame->resize(size);
        frame->show();
        frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), count, QString(), QString());
        EXPECT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));
        frame->finishSlides();
        QCoreApplication::processEvents();
        const QList<IDPWidget *> tiles = frame->widgets();
        for (IDPWidget *tile : tiles) {
            if (auto *nd = dynamic_cast<NDWidget *>(tile))
                nd->logic().setClock([this] { return clockMs; });
            tile->setBottomText(OCScreenBottomMenu::Resolution, QStringLiteral("320 x 240"));
            tile->setBottomText(OCScreenBottomMenu::DateTime, QStringLiteral("2024-01-31 10:00:05"));
            tile->setBottomText(OCScreenBottomMenu::Mode, QStringLiteral("PLAY"));
        }
        return tiles;
    }

    // A page of four tiles, each showing a picture of its channel at
    // 10:00:05 (so that a while without one makes it say "No Data").
    QList<IDPWidget *> openShowingPage(QSize size)
    {
        const QList<IDPWidget *> tiles = openPage(4, size);
        for (int channel = 0; channel < tiles.size(); ++channel)
            pushPicture(sites.back(), channel, 100005, pixels);
        QCoreApplication::processEvents();
        frame->rotateOneStep();
        QCoreApplication::processEvents();
        return tiles;
    }

    // A picture of the channel at 2024-01-31 `time`, taken at the page's tick.
    void showPicture(int channel, int time)
    {
        pushPicture(sites.back(), channel, time, pixels);
        QCoreApplication::processEvents();
        frame->rotateOneStep();
        QCoreApplication::processEvents();
    }

    // The page ticks on for `seconds` of its clock (40 ticks a second).
    void stand(int seconds)
    {
        for (int s = 0; s < seconds; ++s) {
            clockMs += 1000;
            for (int i = 0; i < 40; ++i)
                frame->rotateOneStep();
        }
    }

    void report(int code, quint64 mask) { report(code, mask, path); }

    // The site tells `code` of `file` from a thread of its own, as the engine does.
    void report(int code, quint64 mask, const QByteArray &file)
    {
        const SITEINFO &info = sites.back()->info;
        // Each stretch is told once: a new one each time.
        if (code == SOURCE_STATUS_DATA_SKIPPED)
            ++skipRound;
        const QByteArray text = code == SOURCE_STATUS_DATA_SKIPPED
                                    ? ("2024-01-31 " + skipFrom() + "00\n2024-01-31 " + skipTo() + "00\n").toLatin1()
                                          + file
                                    : file;
        std::thread([&] { info.statusCallback(info.siteKey, mask, code, text.constData(), 16, 0); }).join();
        QCoreApplication::processEvents();
    }

    // The last damaged stretch told, as the page writes its ends.
    QString skipFrom() const { return QStringLiteral("10:%1:%2.0").arg(skipRound / 30, 2, 10, QLatin1Char('0')).arg(skipRound % 30 * 2, 2, 10, QLatin1Char('0')); }
    QString skipTo() const { return QStringLiteral("10:%1:%2.0").arg(skipRound / 30, 2, 10, QLatin1Char('0')).arg(skipRound % 30 * 2 + 1, 2, 10, QLatin1Char('0')); }
    int skipRound = 0;
    // The file the notices are of.
    QByteArray path = kPath;

    OCDisplayFrame *frame = nullptr;
    std::vector<NoticeSite *> sites;
    std::atomic<int> destroyed{0};
    qint64 clockMs = 1'000'000;
    // A grey 64x48 picture.
    std::vector<quint8> pixels = std::vector<quint8>(64 * 48 * 4, 90);
};

// What a notice's lines must hold: what happened whole (every character of
// the text but the file's name, in order), and the name whole or shortened
// around an ellipsis.
void expectWhole(const QStringList &lines, const QString &expected, const QString &name)
{
    const QString shown = squeezed(lines.join(QString()));
    const int at = expected.indexOf(name);
    if (at < 0) {
        EXPECT_EQ(shown, squeezed(expected));
        return;
    }
    const QString before = squeezed(expected.left(at));
    const QString after = squeezed(expected.mid(at + name.size()));
    ASSERT_TRUE(shown.startsWith(before)) << shown.toStdString();
    ASSERT_TRUE(shown.endsWith(after)) << shown.toStdString() << " lacks " << after.toStdString();
    const QString shownName = shown.mid(before.size(), shown.size() - before.size() - after.size());
    if (shownName == name)
        return;
    const int cut = shownName.indexOf(QChar(0x2026));
    ASSERT_GE(cut, 0) << "name shown as " << shownName.toStdString();
    EXPECT_TRUE(name.startsWith(shownName.left(cut)));
    EXPECT_TRUE(name.endsWith(shownName.mid(cut + 1)));
}

} // namespace

// Every page size, every language, every notice: each tile's bar draws the
// notice with what happened whole, inside the tile; the date shows only
// where room is left beside it. Seen failing: on four tiles the mode text
// gave way to the date and the notice was not drawn at all; on one tile
// without a picture it was cut ("...was cut short: the r...").
TEST_F(TileNotice, EveryTileOfEveryPageShowsWhatHappenedWholeInEveryLanguage)
{
    const struct {
        int tiles;
        QSize page;
    } pages[] = {
        {1, QSize(1200, 700)}, {4, QSize(1200, 700)}, {9, QSize(1200, 700)},
        {16, QSize(1200, 700)}, {64, QSize(1200, 700)}, {4, QSize(640, 400)},
    };
    frametest::Language language;
    // OpenGL tiles share the bar with painter tiles: the largest pages are
    // left to the painter run, each OpenGL tile being costly to make.
    const bool openGL = qEnvironmentVariableIntValue("OPLAYER_TEST_OPENGL_TILES") == 1;
    for (const auto &page : pages) {
        if (openGL && page.tiles > 4)
            continue;
        SCOPED_TRACE(std::to_string(page.tiles) + " tiles");
        const QList<IDPWidget *> tiles = openPage(page.tiles, page.page);
        ASSERT_EQ(tiles.size(), page.tiles);
        const quint64 all = page.tiles == 64 ? ~quint64(0) : (quint64(1) << page.tiles) - 1;
        for (const char *code : {"en", "ko", "ja", "it"}) {
            SCOPED_TRACE(code);
            ASSERT_TRUE(language.use(std::string(code) == "en" ? nullptr : code));
            for (const Notice &notice : kNotices) {
                SCOPED_TRACE(notice.what);
                for (IDPWidget *tile : tiles)
                    tile->setBottomText(OCScreenBottomMenu::Mode, QStringLiteral("PLAY"));
                report(notice.code, all);
                const QString expected =
                    notice.code == SOURCE_STATUS_DATA_SKIPPED
                        ? language.expected("OCDisplayFrame", notice.source).arg(skipFrom(), skipTo())
                        : language.expected("OCDisplayFrame", notice.source, QString::fromLatin1(kName));
                const QList<IDPWidget *> &shownTiles = tiles;
                for (int i = 0; i < shownTiles.size(); ++i) {
                    SCOPED_TRACE(i);
                    auto *tile = dynamic_cast<NDWidget *>(shownTiles[i]);
                    ASSERT_NE(tile, nullptr);
                    OCScreenBottomMenu *bar = tile->bottomBar();
                    ASSERT_NE(bar, nullptr);
                    ASSERT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), expected);
                    ASSERT_TRUE(bar->showsNotice());
                    const QStringList lines = bar->shownNotice();
                    ASSERT_FALSE(lines.isEmpty()) << "nothing drawn on a tile " << tile->width() << " wide";
                    ASSERT_NO_FATAL_FAILURE(expectWhole(lines, expected, QString::fromLatin1(kName)));
                    const QFontMetrics metrics(bar->shownNoticeFont());
                    for (const QString &line : lines)
                        EXPECT_LE(metrics.horizontalAdvance(line), tile->width() - 2 * 7) << line.toStdString();
                    // The date, where it shows, is whole beside the notice.
                    const QString date = bar->shownDateTime();
                    EXPECT_TRUE(date.isEmpty() || date == QStringLiteral("2024-01-31 10:00:05")
                                || date == QStringLiteral("10:00:05"))
                        << date.toStdString();
                }
                if (page.tiles == 4 && std::string(code) != "it" && notice.code != SOURCE_STATUS_FILE_REMOVED) {
                    const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots/notices");
                    QDir().mkpath(shots);
                    frame->grab().save(shots + QStringLiteral("/%1x%2_%3_%4.png")
                                                   .arg(page.page.width())
                                                   .arg(page.page.height())
                                                   .arg(QLatin1String(code))
                                                   .arg(notice.code));
                }
            }
        }
        ASSERT_TRUE(language.use(nullptr));
        for (IDPWidget *tile : frame->widgets())
            frame->closeWidget(tile, true);
        QCoreApplication::processEvents();
    }
}

// The name as a notice shows it: the channel ("ch01") and the time
// ("100000.ssf") whole, only the date between them shortened.
void expectNameTold(const QStringList &lines, const QString &expected, const QString &name)
{
    const QString shown = squeezed(lines.join(QString()));
    const int at = expected.indexOf(name);
    ASSERT_GE(at, 0);
    const QString before = squeezed(expected.left(at));
    const QString after = squeezed(expected.mid(at + name.size()));
    const QString shownName = shown.mid(before.size(), shown.size() - before.size() - after.size());
    EXPECT_TRUE(shownName.startsWith(QStringLiteral("ch01"))) << shownName.toStdString();
    EXPECT_TRUE(shownName.endsWith(QStringLiteral("100000.ssf"))) << shownName.toStdString();
}

// Pages of 1, 4, 9 and 16 tiles in the window sizes users have (890x830,
// 1300x877, full screen, and a page beside the folder list), in every
// language, for every notice and for a
// channel past its data ("No Data"), of a backup file and of a recorder's:
// what happened whole, the file's channel and time whole, the time of the
// standing picture beside it, the tile's title ("CAM 01") whole above it;
// the name whole on tiles with room for it on two lines. Seen failing:
// "ch01_20240…00000.ssf cannot be read", "ch02_…0.ssf は途中で切れてい…",
// the name shortened on one line of a full-screen tile, and the time gone
// on every tile of 3x3 and 4x4 pages; on a 4x4 page at 890x830 a
// recorder's "10000000.ssf cannot be / read: trying again" without the
// time, the Italian on four lines over the title, and on 2x2 "No Data"
// given up for the date in Italian and Japanese.
TEST_F(TileNotice, ANoticeKeepsWhatHappenedTheFilesChannelAndTimeAndThePicturesTime)
{
    // The pages of those windows, and a smaller one, as a window that also
    // shows its folder list leaves (its tiles about 155 pixels wide at 4x4).
    const QSize sizes[] = {QSize(890, 830), QSize(1300, 877), QSize(1920, 1080), QSize(660, 620)};
    const struct {
        const char *layout;
        const char *path;
        const char *channel; // how the name tells the channel and time
        const char *time;
    } files[] = {
        {"backup", kPath, "ch01", "100000.ssf"},
        {"recorder", "/r/a/20240131/10000000.ssf", "", "10000000.ssf"},
    };
    frametest::Language language;
    const bool openGL = qEnvironmentVariableIntValue("OPLAYER_TEST_OPENGL_TILES") == 1;
    for (const QSize &size : sizes) {
        for (int count : {1, 4, 9, 16}) {
            if (openGL && count > 4)
                continue;
            SCOPED_TRACE(std::to_string(count) + " tiles at " + std::to_string(size.width()) + "x"
                         + std::to_string(size.height()));
            const QList<IDPWidget *> tiles = openPage(count, size);
            ASSERT_EQ(tiles.size(), count);
            for (int i = 0; i < count; ++i)
                tiles[i]->setTopText(OCScreenMenu::ChannelTitle, QStringLiteral("CAM %1").arg(i + 1, 2, 10, QLatin1Char('0')));
            for (const char *code : {"en", "ko", "ja", "it"}) {
                SCOPED_TRACE(code);
                ASSERT_TRUE(language.use(std::string(code) == "en" ? nullptr : code));
                for (const auto &file : files) {
                    SCOPED_TRACE(file.layout);
                    path = file.path;
                    const QString name = QString::fromLatin1(path).section(QLatin1Char('/'), -1);
                    // Every notice, then "No Data" (-1).
                    for (int k = 0; k <= int(sizeof kNotices / sizeof kNotices[0]); ++k) {
                        const bool noData = k == int(sizeof kNotices / sizeof kNotices[0]);
                        const Notice notice = noData ? Notice{"No Data", -1, "No Data"} : kNotices[k];
                        SCOPED_TRACE(notice.what);
                        const bool named = !noData && notice.code != SOURCE_STATUS_DATA_SKIPPED;
                        QString expected;
                        for (IDPWidget *tile : tiles)
                            tile->setBottomText(OCScreenBottomMenu::Mode, QStringLiteral("PLAY"));
                        if (noData) {
                            expected = language.expected("NDWidget", "No Data");
                            for (IDPWidget *tile : tiles) {
                                tile->setNotice(QString(), 0);
                                tile->setBottomText(OCScreenBottomMenu::Mode, expected);
                            }
                        } else {
                            report(notice.code, (quint64(1) << count) - 1);
                            expected = named ? language.expected("OCDisplayFrame", notice.source, name)
                                             : language.expected("OCDisplayFrame", notice.source).arg(skipFrom(), skipTo());
                        }
                        for (int i = 0; i < count; ++i) {
                            SCOPED_TRACE(i);
                            auto *tile = dynamic_cast<NDWidget *>(tiles[i]);
                            ASSERT_NE(tile, nullptr);
                            OCScreenBottomMenu *bar = tile->bottomBar();
                            const QStringList lines = bar->shownMode();
                            const std::string shown = lines.join(QLatin1Char('|')).toStdString() + " on a tile "
                                                      + std::to_string(tile->width()) + "x"
                                                      + std::to_string(tile->height());
                            ASSERT_FALSE(lines.isEmpty()) << "nothing told on a tile " << tile->width() << " wide";
                            ASSERT_NO_FATAL_FAILURE(expectWhole(lines, expected, name)) << shown;
                            if (named && file.channel[0]) {
                                ASSERT_NO_FATAL_FAILURE(expectNameTold(lines, expected, name));
                            } else if (named) {
                                // A recorder's name is its time and channel: whole.
                                EXPECT_TRUE(squeezed(lines.join(QString())).contains(name)) << shown;
                            }
                            // "No Data" in the chain is drawn at the bar's font.
                            const QFontMetrics metrics(bar->shownNotice().isEmpty() ? bar->textFont()
                                                                                    : bar->shownNoticeFont());
                            for (const QString &line : lines)
                                EXPECT_LE(metrics.horizontalAdvance(line), tile->width() - 2 * 7) << shown;
                            EXPECT_TRUE(bar->shownDateTime().endsWith(QStringLiteral("10:00:05")))
                                << "time shown: " << bar->shownDateTime().toStdString() << " beside " << shown;
                            // The title stays whole, no line over it.
                            OCScreenMenu *top = tile->topBar();
                            QRect where;
                            QFont titleFont;
                            const QString title = top->shownTitle(&where, &titleFont);
                            EXPECT_TRUE(title.endsWith(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))))
                                << "title shown: " << title.toStdString();
                            const QRect drawn(where.left(), 0, QFontMetrics(titleFont).horizontalAdvance(title),
                                              top->textBottom());
                            for (const QRect &line : bar->shownNoticeRects())
                                EXPECT_FALSE(line.intersects(drawn)) << "the title covered by " << shown;
                            // Where the text takes two lines of the tile at the bar's
                            // font, the name is whole.
                            if (named && count <= 4 && size.width() >= 1300) {
                                EXPECT_EQ(bar->shownNoticeFont().pointSize(), bar->textFont().pointSize());
                                EXPECT_TRUE(squeezed(lines.join(QString())).contains(name)) << shown;
                            }
                        }
                        if (std::string(code) != "ko" && (notice.code == SOURCE_STATUS_FILE_UNREADABLE || noData)
                            && (count == 16 || count == 4) && std::string(file.layout) == "recorder") {
                            const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots/notices");
                            QDir().mkpath(shots);
                            frame->grab().save(shots + QStringLiteral("/kept_%1x%2_%3tiles_%4_%5.png")
                                                           .arg(size.width())
                                                           .arg(size.height())
                                                           .arg(count)
                                                           .arg(QLatin1String(code))
                                                           .arg(noData ? QStringLiteral("nodata") : QStringLiteral("unreadable")));
                        }
                    }
                }
                path = kPath;
            }
            ASSERT_TRUE(language.use(nullptr));
            for (IDPWidget *tile : frame->widgets())
                frame->closeWidget(tile, true);
            QCoreApplication::processEvents();
        }
    }
}

// A language chosen while a notice shows says the notice again in that
// language, on every tile, for every kind; it is not dropped.
TEST_F(TileNotice, ALanguageChangeSaysTheNoticeAgainInTheNewLanguage)
{
    const QList<IDPWidget *> tiles = openPage(4, QSize(1300, 877));
    ASSERT_EQ(tiles.size(), 4);
    frametest::Language language;
    const QString name = QString::fromLatin1(kName);
    for (const Notice &notice : kNotices) {
        SCOPED_TRACE(notice.what);
        ASSERT_TRUE(language.use(nullptr));
        for (IDPWidget *tile : tiles)
            tile->setBottomText(OCScreenBottomMenu::Mode, QStringLiteral("PLAY"));
        report(notice.code, 0xf);
        for (const char *code : {"ko", "ja", "it", "en"}) {
            SCOPED_TRACE(code);
            ASSERT_TRUE(language.use(std::string(code) == "en" ? nullptr : code));
            QCoreApplication::processEvents();
            const QString expected =
                notice.code == SOURCE_STATUS_DATA_SKIPPED
                    ? language.expected("OCDisplayFrame", notice.source).arg(skipFrom(), skipTo())
                    : language.expected("OCDisplayFrame", notice.source, name);
            for (IDPWidget *shown : tiles) {
                auto *tile = dynamic_cast<NDWidget *>(shown);
                ASSERT_NE(tile, nullptr);
                EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), expected);
                EXPECT_TRUE(tile->bottomBar()->showsNotice());
                EXPECT_FALSE(tile->bottomBar()->shownNotice().isEmpty());
            }
        }
    }
}

// A pause, a play or a speed chosen on a tile that shows a notice leaves
// the notice: what happened still shows. Seen failing: the mode text took
// its place at once.
TEST_F(TileNotice, APlayCommandLeavesTheNotice)
{
    const QList<IDPWidget *> tiles = openPage(4, QSize(1300, 877));
    ASSERT_EQ(tiles.size(), 4);
    const QString name = QString::fromLatin1(kName);
    for (const Notice &notice : kNotices) {
        SCOPED_TRACE(notice.what);
        report(notice.code, 0xf);
        const QString told = tiles[0]->getBottomText(OCScreenBottomMenu::Mode);
        ASSERT_TRUE(dynamic_cast<NDWidget *>(tiles[0])->bottomBar()->showsNotice());
        frame->selectWidget(tiles[0]);
        frame->pauseSelected();
        frame->resumeSelected();
        frame->setSelectedPlaySpeed(9, false);
        QCoreApplication::processEvents();
        EXPECT_EQ(tiles[0]->getBottomText(OCScreenBottomMenu::Mode), told);
        EXPECT_TRUE(dynamic_cast<NDWidget *>(tiles[0])->bottomBar()->showsNotice());
    }
}

// The notice is drawn in the bar's text colour at the right of the bar, as
// a look at the pixels of four tiles tells (the bar's state aside).
TEST_F(TileNotice, TheNoticeIsPaintedOnEachOfFourTiles)
{
    const QList<IDPWidget *> tiles = openPage(4, QSize(1200, 700));
    ASSERT_EQ(tiles.size(), 4);
    report(SOURCE_STATUS_FILE_UNREADABLE, 0xf);
    for (IDPWidget *shown : tiles) {
        auto *tile = dynamic_cast<NDWidget *>(shown);
        ASSERT_NE(tile, nullptr);
        OCScreenBottomMenu *bar = tile->bottomBar();
        // Drawn as printed: an OpenGL tile's bars are painted over its picture.
        const QImage image = tile->printPicture();
        const QColor ink = bar->textColor();
        const QFontMetrics metrics(bar->shownNoticeFont());
        const int noticeWidth = metrics.horizontalAdvance(bar->shownNotice().value(0));
        ASSERT_GT(noticeWidth, 0);
        // The notice's left and right quarters both carry ink of the text colour.
        const QRect band(0, image.height() - bar->barHeight(), image.width(), bar->barHeight());
        for (const QRect &part : {QRect(image.width() - 7 - noticeWidth, band.top(), noticeWidth / 4, band.height()),
                                  QRect(image.width() - 7 - noticeWidth / 4, band.top(), noticeWidth / 4,
                                        band.height())}) {
            int inked = 0;
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = qMax(0, part.left()); x <= qMin(image.width() - 1, part.right()); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (qAbs(c.red() - ink.red()) < 40 && qAbs(c.green() - ink.green()) < 40
                        && qAbs(c.blue() - ink.blue()) < 60)
                        ++inked;
                }
            EXPECT_GT(inked, 5) << "no notice painted in " << part.x() << "," << part.width();
        }
    }
}

// "cannot be read" stands while the reads fail, however long: neither its
// time running out nor the tile's own "No Data" takes it away; readable
// again, or the channel's next picture, ends it. A notice that tells a
// change ("cut short") stands as long.
TEST_F(TileNotice, CannotBeReadStandsUntilTheReadsSucceed)
{
    // Every tile has had a picture: without one for a while it says "No Data".
    const QList<IDPWidget *> tiles = openShowingPage(QSize(1200, 700));
    ASSERT_EQ(tiles.size(), 4);
    const QString unreadable = QStringLiteral("%1 cannot be read: trying again").arg(QLatin1String(kName));
    const QString cut = QStringLiteral("%1 was cut short: the recording ends here").arg(QLatin1String(kName));
    report(SOURCE_STATUS_FILE_UNREADABLE, 0x1);
    report(SOURCE_STATUS_FILE_CUT_SHORT, 0x2);
    stand(20);
    EXPECT_EQ(tiles[0]->getBottomText(OCScreenBottomMenu::Mode), unreadable);
    // A change stands too: its cause does not pass with time.
    EXPECT_EQ(tiles[1]->getBottomText(OCScreenBottomMenu::Mode), cut);
    stand(50);
    EXPECT_EQ(tiles[0]->getBottomText(OCScreenBottomMenu::Mode), unreadable);
    EXPECT_TRUE(dynamic_cast<NDWidget *>(tiles[0])->bottomBar()->showsNotice());
    // Readable again: the notice ends, the tile's own texts come back.
    report(SOURCE_STATUS_FILE_READABLE, 0x1);
    stand(20);
    EXPECT_EQ(tiles[0]->getBottomText(OCScreenBottomMenu::Mode), QStringLiteral("No Data"));
    // Or a picture of the channel comes: its reads go on.
    report(SOURCE_STATUS_FILE_UNREADABLE, 0x4);
    stand(12);
    EXPECT_EQ(tiles[2]->getBottomText(OCScreenBottomMenu::Mode), unreadable);
    showPicture(2, 100020);
    EXPECT_NE(tiles[2]->getBottomText(OCScreenBottomMenu::Mode), unreadable);
    EXPECT_FALSE(dynamic_cast<NDWidget *>(tiles[2])->bottomBar()->showsNotice());
}

// A picture read before the reads failed may reach its tile after the
// notice: one the page held back for the next tick (many tiles, a busy
// window). It is of the channel's past and ends nothing; only a picture read
// after the notice does.
TEST_F(TileNotice, CannotBeReadOutlastsAPictureHeldBackFromBeforeIt)
{
    const QList<IDPWidget *> tiles = openShowingPage(QSize(1200, 700));
    ASSERT_EQ(tiles.size(), 4);
    NoticeSite *site = sites.back();
    // More pictures than one tick takes: the newest waits for the next tick.
    int time = 100006;
    for (int before = -1; before != frame->pendingFrameCount() && time < 100200; ++time) {
        before = frame->pendingFrameCount();
        pushPicture(site, 0, time, pixels);
    }
    ASSERT_LT(time, 100200) << "no picture was held back";
    const QString unreadable = QStringLiteral("%1 cannot be read: trying again").arg(QLatin1String(kName));
    report(SOURCE_STATUS_FILE_UNREADABLE, 0x1);
    ASSERT_EQ(tiles[0]->getBottomText(OCScreenBottomMenu::Mode), unreadable);
    // The held picture comes at the tick, then nothing for a long while.
    for (int s = 0; s < 20; ++s) {
        clockMs += 1000;
        for (int i = 0; i < 40; ++i) {
            frame->rotateOneStep();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(tiles[0]->getBottomText(OCScreenBottomMenu::Mode), unreadable);
    EXPECT_TRUE(dynamic_cast<NDWidget *>(tiles[0])->bottomBar()->showsNotice());
    // A picture read after it: the reads go on.
    showPicture(0, time + 10);
    EXPECT_NE(tiles[0]->getBottomText(OCScreenBottomMenu::Mode), unreadable);
    EXPECT_FALSE(dynamic_cast<NDWidget *>(tiles[0])->bottomBar()->showsNotice());
}

// Notices and what follows them on four tiles, drawn at random from a seed
// (NOTICE_SEED and NOTICE_COUNT choose others): a notice stands while its
// cause does, however long the tile stands and whatever the user presses,
// until a newer event on that tile: a newer notice, the reads going on
// again, or a picture once the cause is behind the channel ("cannot be
// read" and a file passed by at once; a file cut short, replaced or removed
// while it played once the channel has left that file). Seen failing: a cut
// or a replacement gave way after 10 s to "No Data" or to nothing.
TEST_F(TileNotice, ANoticeStandsUntilANewerEventOnItsTile)
{
    const QList<IDPWidget *> tiles = openShowingPage(QSize(1300, 877));
    ASSERT_EQ(tiles.size(), 4);

    const auto pathOf = [](int channel) {
        return QStringLiteral("/r/a/ch%1_20240131_100000.ssf").arg(channel + 1, 2, 10, QLatin1Char('0'));
    };
    const auto tell = [&](int code, quint64 mask, const QString &file) { report(code, mask, file.toUtf8()); };
    struct Kind {
        int code;
        const char *source;
        bool endsWithPicture;  // else once the channel left the file
    };
    const Kind kinds[] = {
        {SOURCE_STATUS_FILE_CUT_SHORT, "%1 was cut short: the recording ends here", false},
        {SOURCE_STATUS_FILE_CUT_AFTER_READ, "%1 was cut short after it was read", false},
        {SOURCE_STATUS_FILE_CHANGED, "%1 was replaced: the recording ends here", false},
        {SOURCE_STATUS_FILE_REMOVED_OPEN, "%1 was removed", false},
        {SOURCE_STATUS_FILE_REMOVED, "%1 was removed", true},
        {SOURCE_STATUS_FILE_UNREADABLE, "%1 cannot be read: trying again", true},
    };
    // What each tile must show: its notice, or none.
    struct Shown {
        QString text;
        int code = 0;
        bool ends = false;
    };
    const char *seedText = std::getenv("NOTICE_SEED");
    const char *countText = std::getenv("NOTICE_COUNT");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 7541u;
    const int count = countText ? std::atoi(countText) : 8;
    std::mt19937 rng(seed);
    int time = 100006;
    for (int round = 0; round < count && !HasFailure(); ++round) {
        const unsigned caseSeed = unsigned(rng());
        std::mt19937 r(caseSeed);
        SCOPED_TRACE("case seed " + std::to_string(caseSeed));
        // Every tile starts without a notice: a picture after its file was left.
        std::array<Shown, 4> want;
        std::array<bool, 4> left{};
        for (int channel = 0; channel < 4; ++channel) {
            tell(SOURCE_STATUS_FILE_FINISHED, 0xf, pathOf(channel));
            left[size_t(channel)] = true;
            pushPicture(sites.back(), channel, time++, pixels);
        }
        QCoreApplication::processEvents();
        frame->rotateOneStep();
        QCoreApplication::processEvents();
        std::string steps;
        for (int step = 0; step < 24 && !HasFailure(); ++step) {
            const int channel = int(r() % 4);
            Shown &shown = want[size_t(channel)];
            switch (r() % 6) {
            case 0: { // a notice
                const Kind &kind = kinds[r() % (sizeof kinds / sizeof kinds[0])];
                if (kind.code == SOURCE_STATUS_FILE_REMOVED_OPEN)
                    left[size_t(channel)] = false;
                tell(kind.code, quint64(1) << channel, pathOf(channel));
                shown.text = QString::fromLatin1(kind.source).arg(pathOf(channel).section(QLatin1Char('/'), -1));
                shown.code = kind.code;
                shown.ends = kind.endsWithPicture || left[size_t(channel)];
                steps += " notice" + std::to_string(kind.code) + "@" + std::to_string(channel);
                break;
            }
            case 1: // the channel leaves its file
                tell(SOURCE_STATUS_FILE_FINISHED, 0xf, pathOf(channel));
                left[size_t(channel)] = true;
                if (!shown.text.isEmpty())
                    shown.ends = true;
                steps += " left@" + std::to_string(channel);
                break;
            case 2: // a picture
                showPicture(channel, time++);
                if (shown.ends)
                    shown = Shown();
                steps += " picture@" + std::to_string(channel);
                break;
            case 3: { // the tile stands a while
                const int seconds = 1 + int(r() % 30);
                stand(seconds);
                QCoreApplication::processEvents();
                steps += " " + std::to_string(seconds) + "s";
                break;
            }
            case 4: // the user pauses and plays
                frame->selectWidget(tiles[channel]);
                frame->pauseSelected();
                frame->resumeSelected();
                QCoreApplication::processEvents();
                steps += " pause-play@" + std::to_string(channel);
                break;
            case 5: // its reads go on again (only after they failed)
                if (shown.code != SOURCE_STATUS_FILE_UNREADABLE)
                    break;
                tell(SOURCE_STATUS_FILE_READABLE, quint64(1) << channel, pathOf(channel));
                shown = Shown();
                steps += " readable@" + std::to_string(channel);
                break;
            }
            for (int t = 0; t < 4; ++t) {
                auto *tile = dynamic_cast<NDWidget *>(tiles[t]);
                const Shown &w = want[size_t(t)];
                if (w.text.isEmpty()) {
                    ASSERT_FALSE(tile->bottomBar()->showsNotice())
                        << "tile " << t << " after" << steps << " still shows "
                        << tile->getBottomText(OCScreenBottomMenu::Mode).toStdString();
                } else {
                    ASSERT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), w.text) << "tile " << t << " after" << steps;
                    ASSERT_TRUE(tile->bottomBar()->showsNotice()) << "tile " << t << " after" << steps;
                }
            }
        }
    }
}

// A channel past its data stands on its last picture saying "No Data"; a
// pause, a play or a speed chosen on the page leaves that word, on every
// tile of the site: "PLAY" over a stale picture would say it plays. Seen
// failing: the page's play put "PLAY" on the tiles past their data.
TEST_F(TileNotice, AModeChangeLeavesNoDataOnTheTilesPastTheirData)
{
    const QList<IDPWidget *> tiles = openShowingPage(QSize(1300, 877));
    ASSERT_EQ(tiles.size(), 4);
    NoticeSite *site = sites.back();
    // Channel 0 plays on; the others have come past their data.
    int time = 100006;
    for (int s = 0; s < 20; ++s) {
        clockMs += 1000;
        pushPicture(site, 0, time++, pixels);
        QCoreApplication::processEvents();
        for (int i = 0; i < 40; ++i)
            frame->rotateOneStep();
        QCoreApplication::processEvents();
    }
    for (int t = 1; t < 4; ++t)
        ASSERT_EQ(tiles[t]->getBottomText(OCScreenBottomMenu::Mode), QStringLiteral("No Data")) << t;
    frame->selectWidget(tiles[0]);
    const struct {
        const char *what;
        std::function<void()> press;
    } presses[] = {
        {"pause", [&] { frame->pauseSelected(); }},
        {"play", [&] { frame->resumeSelected(); }},
        {"speed", [&] { frame->setSelectedPlaySpeed(9, false); }},
    };
    for (const auto &press : presses) {
        SCOPED_TRACE(press.what);
        press.press();
        QCoreApplication::processEvents();
        for (int t = 1; t < 4; ++t)
            EXPECT_EQ(tiles[t]->getBottomText(OCScreenBottomMenu::Mode), QStringLiteral("No Data")) << t;
    }
}

} // namespace tile_notice_test
