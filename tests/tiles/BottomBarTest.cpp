// The tile's bottom bar: the chain of texts from the right edge, the date and
// time rectangle that stops relaying once it is wide enough, REC in red and
// the font classes.

#include "BarText.h"
#include "FakeTile.h"
#include "OCScreenBottomMenu.h"
#include "OverlayTestSupport.h"

#include "Configuration.h"
#include "TestSupport.h"
#include "TileWords.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTranslator>

namespace bottom_bar_test {

using overlaytest::OverlayTest;

namespace {

const int kMargin = 7;
enum { Mode = 0, Ptz = 1, Rec = 2, DZoom = 3, DateTime = 4, Resolution = 5, Band = 6 };

class BottomBar : public OverlayTest
{
protected:
    OCScreenBottomMenu *makeBar(int width = 480, int height = 270)
    {
        tile.reset(new FakeTile);
        tile->resize(width, height);
        auto *bar = new OCScreenBottomMenu(tile.get());
        tile->bottomBar = bar;
        bar->setGeometry(0, height - bar->barHeight(), width, bar->barHeight());
        bar->updateLayout();
        return bar;
    }

    static int w(const OCScreenBottomMenu *bar, const QString &text)
    {
        return QFontMetrics(bar->textFont()).boundingRect(text).width();
    }

    std::unique_ptr<FakeTile> tile;
};

} // namespace

TEST_F(BottomBar, RightChainRunsModeResolutionDZoomRecPtz)
{
    struct Case {
        bool mode, resolution, dzoom, rec, ptz;
    };
    const Case cases[] = {
        {true, true, true, true, true},   {false, true, true, true, true},
        {false, false, true, true, true}, {true, false, false, true, false},
        {false, false, false, true, false}, {true, true, false, false, false},
        {false, false, false, false, true},
    };
    for (const Case &c : cases) {
        OCScreenBottomMenu *bar = makeBar();
        bar->setFontSizeClass(1);
        bar->setText(Mode, QStringLiteral("Playback x4"));
        bar->setText(Resolution, QStringLiteral("1920x1080"));
        bar->setText(DZoom, QStringLiteral("D-ZOOM"));
        bar->setText(Rec, QStringLiteral("REC"));
        bar->setText(Ptz, QStringLiteral("PTZ"));
        const bool shown[] = {c.mode, c.ptz, c.rec, c.dzoom, true, c.resolution};
        for (int item : {Mode, Ptz, Rec, DZoom, Resolution})
            bar->setItemVisible(item, shown[item]);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " resolution " << c.resolution
                                        << " dzoom " << c.dzoom << " rec " << c.rec << " ptz " << c.ptz);

        const int width = tile->width(), top = tile->height() - bar->barHeight();
        int end = width - kMargin;
        if (c.mode) {
            const QRect r = bar->itemRect(Mode);
            EXPECT_EQ(r.width(), w(bar, bar->getText(Mode)) + 2 * kMargin);
            EXPECT_EQ(r.left() + r.width(), width);
            end = r.left();
        }
        for (int item : {Resolution, DZoom, Rec, Ptz}) {
            if (!shown[item])
                continue;
            const QRect r = bar->itemRect(item);
            EXPECT_EQ(r.width(), w(bar, bar->getText(item)) + kMargin) << item;
            EXPECT_EQ(r.left() + r.width(), end) << item;
            EXPECT_EQ(r.top(), top) << item;
            EXPECT_EQ(r.height(), bar->barHeight()) << item;
            if (item == Resolution && c.mode) {
                const QRect joined = bar->itemRect(-1);
                EXPECT_EQ(joined.left(), r.left());
                EXPECT_EQ(joined.left() + joined.width(), width);
                EXPECT_LE(w(bar, bar->getText(Resolution) + QLatin1Char(' ') + bar->getText(Mode)),
                          joined.width());
            }
            end = r.left();
        }
    }
}

TEST_F(BottomBar, DateTimeStopsRelayingOnceOneHundredPixelsWide)
{
    OCScreenBottomMenu *bar = makeBar();
    // The initial date text already gives a settled rectangle; start narrow.
    ASSERT_GE(bar->itemRect(DateTime).width(), 100);
    bar->setItemVisible(DateTime, false);
    bar->setText(DateTime, QStringLiteral("1"));
    bar->setItemVisible(DateTime, true);
    const int fpsWidth = w(bar, QStringLiteral("(30/30f)"));
    const int narrow = w(bar, QStringLiteral("1")) + fpsWidth;
    ASSERT_LT(narrow, 100) << "the sample frame-rate text alone is wide in this font";
    EXPECT_EQ(bar->itemRect(DateTime), QRect(kMargin, tile->height() - bar->barHeight(), narrow, bar->barHeight()));

    const QString date = QStringLiteral("2024/01/31 12:00:00");
    bar->setText(DateTime, date);
    const QRect settled = bar->itemRect(DateTime);
    ASSERT_GE(settled.width(), 100);
    EXPECT_EQ(settled.width(), w(bar, date) + fpsWidth);

    // Longer texts are stored but leave the rectangle alone until a layout pass.
    const QString longer = QStringLiteral("2024/01/31 12:00:01 (30/30f) and much more text");
    bar->setText(DateTime, longer);
    EXPECT_EQ(bar->getText(DateTime), longer);
    EXPECT_EQ(bar->itemRect(DateTime), settled);
    bar->updateLayout();
    EXPECT_EQ(bar->itemRect(DateTime).width(), w(bar, longer) + fpsWidth);
}

TEST_F(BottomBar, HiddenDateTimeRelaysOnEveryText)
{
    g_configuration.showTextDatetime = false;
    g_configuration.showTextMode = true;
    OCScreenBottomMenu *bar = makeBar();
    EXPECT_TRUE(bar->itemRect(DateTime).isNull());
    bar->setText(Mode, QStringLiteral("Play"));
    tile->resize(300, 200);
    bar->setText(DateTime, QStringLiteral("2024/01/31 12:00:00"));
    EXPECT_TRUE(bar->itemRect(DateTime).isNull());
    EXPECT_EQ(bar->itemRect(Mode).left() + bar->itemRect(Mode).width(), 300);
}

TEST_F(BottomBar, InitialItemsComeFromTheSettingsAndRecIsAlwaysShown)
{
    g_configuration.showTextMode = false;
    g_configuration.showTextPtz = true;
    g_configuration.showTextDzoom = false;
    g_configuration.showTextDatetime = true;
    g_configuration.showTextResolution = true;
    g_configuration.showTextBackground = false;
    OCScreenBottomMenu *bar = makeBar();
    EXPECT_FALSE(bar->isItemVisible(Mode));
    EXPECT_TRUE(bar->isItemVisible(Ptz));
    EXPECT_TRUE(bar->isItemVisible(Rec));
    EXPECT_FALSE(bar->isItemVisible(DZoom));
    EXPECT_TRUE(bar->isItemVisible(DateTime));
    EXPECT_TRUE(bar->isItemVisible(Resolution));
    EXPECT_FALSE(bar->isItemVisible(Band));
    EXPECT_FALSE(bar->isItemVisible(7));
    EXPECT_FALSE(bar->isItemVisible(-1));

    // The date and time starts blank, never the computer's clock, in the
    // room of a date.
    EXPECT_TRUE(bar->getText(DateTime).trimmed().isEmpty()) << bar->getText(DateTime).toStdString();
    EXPECT_EQ(bar->getText(DateTime).size(), 19 + 9);
    EXPECT_EQ(bar->getText(6), QString());
    EXPECT_EQ(bar->textFont().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(bar->textFont().pointSize(), 13);
    EXPECT_EQ(bar->textColor(), QColor(255, 212, 0));
    EXPECT_EQ(bar->backgroundColor(), QColor(0, 0, 0, 80));

    g_configuration.showTextMode = true;
    g_configuration.showTextBackground = true;
    OCScreenBottomMenu *other = makeBar();
    EXPECT_TRUE(other->isItemVisible(Mode));
    EXPECT_TRUE(other->isItemVisible(Band));
}

TEST_F(BottomBar, PaintsRecRedAndTheOtherTextsInTheTextColour)
{
    g_configuration.showTextPtz = true;
    OCScreenBottomMenu *bar = makeBar();
    bar->setFontSizeClass(3);
    bar->setText(Rec, QStringLiteral("REC"));
    bar->setText(Ptz, QStringLiteral("PTZ"));
    QImage image(tile->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        bar->paintTexts(&painter);
    }
    auto count = [&](const QRect &r, QRgb colour) { return overlaytest::countPixels(image, r, colour); };
    EXPECT_GT(count(bar->itemRect(Rec), qRgb(250, 20, 20)), 10);
    EXPECT_EQ(count(bar->itemRect(Rec), qRgb(255, 212, 0)), 0);
    EXPECT_GT(count(bar->itemRect(Ptz), qRgb(255, 212, 0)), 10);
    EXPECT_EQ(count(bar->itemRect(Ptz), qRgb(250, 20, 20)), 0);
}

TEST_F(BottomBar, BandCoversTheBottomOfTheTileOnlyWhenShown)
{
    g_configuration.showTextBackground = true;
    OCScreenBottomMenu *bar = makeBar(200, 100);
    bar->setBackgroundColor(QColor(0, 0, 255));
    QImage image(tile->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bar->paintBackground(&painter);
    }
    const int top = 100 - bar->barHeight();
    EXPECT_EQ(image.pixel(0, top), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(199, 99), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(100, top - 1), qRgb(255, 255, 255));

    bar->setItemVisible(Band, false);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bar->paintBackground(&painter);
    }
    EXPECT_EQ(image.pixel(0, 99), qRgb(255, 255, 255));
}

TEST_F(BottomBar, ZeroWidthTileKeepsEveryRectangle)
{
    OCScreenBottomMenu *bar = makeBar();
    bar->setText(Mode, QStringLiteral("Play"));
    const QRect mode = bar->itemRect(Mode);
    tile->resize(0, 270);
    bar->setText(Mode, QStringLiteral("Playback at sixty-four times"));
    EXPECT_EQ(bar->itemRect(Mode), mode);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    bar->paintBackground(&painter);
    bar->paintTexts(&painter);
    painter.end();
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST_F(BottomBar, FontClassesReplaceTheInitialFontWithArial)
{
    const std::pair<int, int> table[] = {{0, 11}, {1, 13}, {2, 18}, {3, 22}, {4, 36}, {5, 48}, {9, 11}};
    OCScreenBottomMenu *bar = makeBar();
    for (const auto &entry : table) {
        bar->setFontSizeClass(entry.first);
        EXPECT_EQ(bar->fontSize(), entry.second) << entry.first;
        EXPECT_EQ(bar->textFont().pointSize(), entry.second) << entry.first;
        EXPECT_EQ(bar->textFont().family(), QStringLiteral("Arial"));
        EXPECT_EQ(bar->textFont().weight(), 57);
        EXPECT_EQ(bar->barHeight(),
                  QFontMetrics(bar->textFont()).boundingRect(QStringLiteral("heightSize")).height() + kMargin);
    }
}

TEST_F(BottomBar, ItemsOutsideTheTableAreIgnored)
{
    OCScreenBottomMenu *bar = makeBar();
    bar->setText(6, QStringLiteral("x"));
    bar->setText(-1, QStringLiteral("x"));
    EXPECT_EQ(bar->getText(6), QString());
    EXPECT_EQ(bar->getText(-1), QString());
    bar->setItemVisible(9, true);
    EXPECT_FALSE(bar->isItemVisible(9));
}

namespace {

// Columns of `image` holding any text pixel in the bar's rows.
QVector<bool> inkColumns(const QImage &image, int top)
{
    QVector<bool> ink(image.width(), false);
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                ink[x] = true;
    return ink;
}

} // namespace

// As on a 4x4 page and smaller: the date and the status never run into each
// other; the status gives way to the whole date where that fits the tile
// alone, else the date is shortened to its time or left out and the status
// stays while the time fits beside it (narrower still, the status gives way
// to the time: NarrowTilesPaintTheTimeWholeOrNothing).
TEST_F(BottomBar, NarrowTilesShortenOrDropTheDateRatherThanOverlapTheStatus)
{
    g_configuration.showTextDatetime = true;
    g_configuration.showTextMode = true;
    g_configuration.showTextResolution = true;
    g_configuration.showTextBackground = false;
    const QString date = QStringLiteral("2024/03/15 10:09:55");
    for (int width : {480, 415, 300, 240, 180}) {
        SCOPED_TRACE(width);
        OCScreenBottomMenu *bar = makeBar(width, 200);
        // A status that may give way ("No Data" never does: below).
        bar->setText(Mode, QStringLiteral("Video In"));
        bar->setText(Resolution, QStringLiteral("320 x 240"));
        bar->setText(DateTime, date);
        bar->updateLayout();
        const int top = 200 - bar->barHeight();
        const auto paint = [&](const QString &dateText) {
            bar->setText(DateTime, dateText);
            QImage image(tile->size(), QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            bar->paintTexts(&painter);
            return image;
        };
        const QImage all = paint(date);
        const QImage withoutDate = paint(QString());
        const QVector<bool> statusInk = inkColumns(withoutDate, top);
        int statusLeft = width;
        for (int x = 0; x < width; ++x)
            if (statusInk[x]) {
                statusLeft = x;
                break;
            }
        ASSERT_LT(statusLeft, width) << "no status painted";
        // The date's own pixels end left of the status.
        int dateRight = -1;
        for (int x = 0; x < width; ++x)
            for (int y = top; y < 200; ++y)
                if (all.pixel(x, y) != withoutDate.pixel(x, y))
                    dateRight = qMax(dateRight, x);
        bar->setText(DateTime, date);
        if (bar->showsMode()) {
            EXPECT_LT(dateRight, statusLeft) << "the date runs into the status";
        } else {
            EXPECT_EQ(bar->shownDateTime(), date) << "the status gave way to less than the whole date";
        }
        if (width >= 415) {
            EXPECT_GT(dateRight, statusLeft / 2) << "a wide tile shows the date";
        }
        overlaytest::saveScreenshot(all, QStringLiteral("bottom_bar_%1.png").arg(width));
    }
}

namespace {

// The text a bar draws for `text` in `room` pixels: the whole text, else
// without its frame rate, else the time alone, else nothing.
QStringList dateTimeChoices(const QString &date, const QString &time, const QString &rate)
{
    return {date + QLatin1Char(' ') + time + QLatin1Char(' ') + rate, date + QLatin1Char(' ') + time, time,
            QString()};
}

int room(const QFontMetrics &metrics, const QString &text)
{
    return qMax(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

} // namespace

// The parts of the date and time give way whole, the frame rate first, then
// the date; the time is never cut, in either order of the date.
TEST(BottomBarText, DateAndTimeGiveWayInWholeParts)
{
    for (int points : {11, 13, 22}) {
        const QFontMetrics metrics(QFont(QStringLiteral("Arial"), points, 57));
        for (const QString &date : {QStringLiteral("2024-01-31"), QStringLiteral("01-31-2024")}) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 pt, %2").arg(points).arg(date)));
            const QStringList choices = dateTimeChoices(date, QStringLiteral("10:00:04"), QStringLiteral("(25/25f)"));
            const QString text = choices[0];
            for (int k = 0; k + 1 < choices.size(); ++k) {
                const int need = room(metrics, choices[k]);
                EXPECT_EQ(fitDateTimeText(metrics, text, need), choices[k]) << k;
                EXPECT_EQ(fitDateTimeText(metrics, text, need - 1), choices[k + 1]) << k;
            }
            // Without a frame rate the date goes first, the time stays.
            const QString plain = choices[1];
            EXPECT_EQ(fitDateTimeText(metrics, plain, 10000), plain);
            EXPECT_EQ(fitDateTimeText(metrics, plain, room(metrics, plain) - 1), QStringLiteral("10:00:04"));
            // Trailing blanks take no room.
            EXPECT_EQ(fitDateTimeText(metrics, plain + QStringLiteral("         "), room(metrics, plain)), plain);
        }
        // A text that holds no time is shown whole or not at all.
        const QString other = QStringLiteral("Protected 12345");
        EXPECT_EQ(fitDateTimeText(metrics, other, room(metrics, other)), other);
        EXPECT_EQ(fitDateTimeText(metrics, other, room(metrics, other) - 1), QString());
        EXPECT_EQ(fitDateTimeText(metrics, QString(), 100), QString());
    }
}

// As on 4x4 and 5x5 pages, at the first and the minimum window size: the
// pixels painted for the date are exactly one of the whole choices (never
// an elided piece such as "...0:02" or ".../25f)"), a narrower tile never
// shows more of the date and time, the time shows wherever it fits (the
// resolution, then the mode text give way to it), and a wide tile shows
// everything.
TEST_F(BottomBar, NarrowTilesPaintTheTimeWholeOrNothing)
{
    g_configuration.showTextDatetime = true;
    g_configuration.showTextMode = true;
    g_configuration.showTextResolution = true;
    g_configuration.showTextBackground = false;
    const QString date = QStringLiteral("2024-01-31"), time = QStringLiteral("10:00:04");
    const QStringList choices = dateTimeChoices(date, time, QStringLiteral("(25/25f)"));
    for (int sizeClass : {0, 1}) {
        for (const QString &mode : {QStringLiteral("PLAY"), QStringLiteral("PAUSE")}) {
            int previous = int(choices.size()) - 1;
            for (int width = 60; width <= 480; width += 6) {
                SCOPED_TRACE(qPrintable(QStringLiteral("class %1, %2, width %3").arg(sizeClass).arg(mode).arg(width)));
                OCScreenBottomMenu *bar = makeBar(width, 150);
                bar->setFontSizeClass(sizeClass);
                bar->setText(Mode, mode);
                bar->setText(Resolution, QStringLiteral("1920 x 1080"));
                bar->setText(DateTime, QString());
                bar->setText(DateTime, choices[0]);
                const int top = 150 - bar->barHeight();
                const auto paint = [&](const QString &dateText) {
                    bar->setText(DateTime, dateText);
                    QImage image(tile->size(), QImage::Format_RGB32);
                    image.fill(Qt::black);
                    QPainter painter(&image);
                    bar->paintTexts(&painter);
                    return image;
                };
                const QImage all = paint(choices[0]);
                const QImage withoutDate = paint(QString());
                // A shown text is compared up to its own end (the status is
                // right of it); nothing shown leaves the bar as without a date.
                const QFontMetrics metrics(bar->textFont());
                int shown = all == withoutDate ? int(choices.size()) - 1 : -1;
                for (int k = 0; k + 1 < choices.size() && shown < 0; ++k) {
                    QImage expected(tile->size(), QImage::Format_RGB32);
                    expected.fill(Qt::black);
                    {
                        QPainter painter(&expected);
                        painter.setFont(bar->textFont());
                        painter.setPen(bar->textColor());
                        painter.drawText(QPoint(kMargin, bar->textBaseline()), choices[k]);
                    }
                    const int end = qMin(width, kMargin + room(metrics, choices[k]) + 1);
                    bool same = true;
                    for (int y = top; y < 150 && same; ++y)
                        for (int x = 0; x < end && same; ++x)
                            same = expected.pixel(x, y) == all.pixel(x, y);
                    if (same)
                        shown = k;
                }
                ASSERT_GE(shown, 0) << "the date painted is none of the whole choices";
                bar->setText(DateTime, choices[0]);
                EXPECT_EQ(bar->shownDateTime().toStdString(), choices[shown].toStdString());
                // The frame rate may come and go with the resolution; the
                // date and the time never go on a wider tile.
                EXPECT_LE(qMax(shown, 1), qMax(previous, 1)) << "a wider tile shows less of the date";
                previous = shown;
                // The time shows wherever it fits the tile; the mode text
                // stays beside what the date shows wherever both fit.
                if (width >= room(metrics, time) + 3 * kMargin) {
                    EXPECT_LE(shown, 2) << "the time has room but is not shown";
                }
                const QRect modeRect = bar->itemRect(Mode);
                if (width >= room(metrics, choices[shown]) + modeRect.width() + 4 * kMargin) {
                    EXPECT_GT(overlaytest::countPixels(all, modeRect.adjusted(kMargin, 0, 0, 0), bar->textColor().rgb()), 0)
                        << "the mode text gave way though both fit";
                }
                const int joined = room(metrics, bar->getText(Resolution) + QLatin1Char(' ') + mode);
                if (width >= room(metrics, choices[0]) + joined + 5 * kMargin) {
                    EXPECT_EQ(shown, 0) << "a wide tile shows it all";
                }
                if (width == 300)
                    overlaytest::saveScreenshot(all, QStringLiteral("bottom_bar_fit_%1_%2.png").arg(sizeClass).arg(mode.size()));
            }
        }
    }
}

// The date and time of the picture tell more than the tile's state: the
// resolution, then the mode text give way to them wherever they fit the tile
// alone, in every language (the Italian "RIPRODUZIONE" left 2x2 tiles of the
// smallest window with the time only, where a narrower tile showed the
// date). The mode stays wherever it fits beside what the date shows, and a
// wider tile never shows less of the date.
TEST_F(BottomBar, TheDateAndTimeShowWheneverTheyFitTheTileInEveryLanguage)
{
    g_configuration.showTextDatetime = true;
    g_configuration.showTextMode = true;
    g_configuration.showTextBackground = false;
    const QString time = QStringLiteral("10:00:04");
    const QString dateTime = QStringLiteral("2024-01-31 ") + time;
    for (const char *code : {"en", "ko", "it", "ja"}) {
        SCOPED_TRACE(code);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral("oplayer_len_%1").arg(QLatin1String(code)),
                                    testsupport::binaryDir() + QStringLiteral("/app/res/lang")));
        QCoreApplication::installTranslator(&translator);
        for (const tilewords::Word word : {tilewords::Play, tilewords::Pause}) {
            const QString mode = tilewords::text(word);
            SCOPED_TRACE(mode.toStdString());
            for (const bool resolution : {false, true}) {
                g_configuration.showTextResolution = resolution;
                for (int sizeClass : {0, 1}) {
                    SCOPED_TRACE(sizeClass);
                    int previous = 0;
                    for (int width = 100; width <= 720; width += 4) {
                        SCOPED_TRACE(width);
                        OCScreenBottomMenu *bar = makeBar(width, 150);
                        bar->setFontSizeClass(sizeClass);
                        bar->setText(Mode, mode);
                        bar->setText(Resolution, QStringLiteral("1920 x 1080"));
                        bar->setText(DateTime, QString());
                        bar->setText(DateTime, dateTime);
                        const QFontMetrics metrics(bar->textFont());
                        const QString shown = bar->shownDateTime();
                        if (width >= barTextRoom(metrics, dateTime) + 2 * kMargin) {
                            ASSERT_EQ(shown.toStdString(), dateTime.toStdString()) << "the date fits but gives way";
                        } else if (width >= barTextRoom(metrics, time) + 2 * kMargin) {
                            ASSERT_EQ(shown.toStdString(), time.toStdString());
                        }
                        const int level = shown == dateTime ? 2 : shown == time ? 1 : 0;
                        ASSERT_GE(level, previous) << "a wider tile shows less of the date";
                        previous = level;
                        if (!bar->showsMode()) {
                            ASSERT_LT(width, barTextRoom(metrics, shown) + w(bar, mode) + 4 * kMargin + 1)
                                << "the mode gave way though it fits beside " << shown.toStdString();
                        }
                    }
                }
            }
        }
        QCoreApplication::removeTranslator(&translator);
    }
}

namespace {

// The lowest row of `image` holding a text pixel, or -1.
int lowestInkRow(const QImage &image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return y;
    return -1;
}

} // namespace

// A selected tile's border covers the bar's last rows. Every text sits on
// one baseline above it, whatever script it holds: laid out with a fallback
// font (Korean, Japanese) a centred line is taller and sank the underscores
// of a file name under the border, so that it read with blanks.
TEST_F(BottomBar, TextsSitOnOneBaselineAboveTheBorderInEveryScript)
{
    for (int sizeClass : {1, 3}) {
        SCOPED_TRACE(sizeClass);
        int lowest = -1;
        for (const QString &text : {QStringLiteral("CH01_20240501_120000.ssf was cut short"),
                                    QString::fromUtf8("CH01_20240501_120000.ssf \xed\x8c\x8c\xec\x9d\xbc\xec\x9d\xb4 "
                                                      "\xec\x9e\x98\xeb\xa0\xb8\xec\x8a\xb5\xeb\x8b\x88\xeb\x8b\xa4"),
                                    QString::fromUtf8("CH01_20240501_120000.ssf \xe3\x81\xaf\xe9\x80\x94\xe4\xb8\xad"
                                                      "\xe3\x81\xa7\xe5\x88\x87\xe3\x82\x8c\xe3\x81\xa6\xe3\x81\x84"
                                                      "\xe3\x81\xbe\xe3\x81\x99")}) {
            SCOPED_TRACE(text.toStdString());
            OCScreenBottomMenu *bar = makeBar(900, 200);
            bar->setFontSizeClass(sizeClass);
            bar->setText(Mode, text);
            bar->updateLayout();
            QImage image(tile->size(), QImage::Format_RGB32);
            image.fill(Qt::black);
            {
                QPainter painter(&image);
                bar->paintTexts(&painter);
            }
            const int row = lowestInkRow(image);
            // The underscores are the lowest ink, clear of the border.
            EXPECT_GT(row, image.height() - bar->barHeight());
            EXPECT_LT(row, image.height() - OCScreenBottomMenu::kBorderInset);
            if (lowest < 0)
                lowest = row;
            EXPECT_EQ(row, lowest) << "another baseline than the Latin text's";
        }
    }
}

} // namespace bottom_bar_test

namespace bottom_bar_test {

// A notice fitted to rooms from a small tile's to a full screen's, its last
// line beside the picture's time: what happened whole and in order, the
// name whole or shortened around one ellipsis with its channel and time
// kept ("ch01", "100000.ssf"; a recorder's "10000002" whole), and each line
// inside its room. Where the whole text fits two lines it is not shortened.
TEST(BottomBarText, ANoticeKeepsWhatHappenedAndTheNamesChannelAndTime)
{
    const QFont font(QStringLiteral("Arial"), 13, 57);
    const QFontMetrics timeMetrics(font);
    const int timeRoom = timeMetrics.horizontalAdvance(QStringLiteral("00:00:00")) + 14;
    const struct {
        const char *name;
        const char *kept[2]; // what of the name must show
    } names[] = {
        {"ch01_20240131_100000.ssf", {"ch01", "100000.ssf"}},
        {"CH16_20240131_235959.ssf", {"CH16", "235959.ssf"}},
        {"10000002.ssf", {"10000002", ".ssf"}},
    };
    const char *const texts[] = {"%1 cannot be read: trying again", "%1 was removed",
                                 "%1 was cut short: the recording ends here"};
    for (const auto &n : names) {
        const QString name = QString::fromLatin1(n.name);
        for (const char *pattern : texts) {
            const QString text = QString::fromLatin1(pattern).arg(name);
            const QString before = text.left(text.indexOf(name)).simplified();
            const QString after = text.mid(text.indexOf(name) + name.size()).simplified();
            for (int room = 150; room <= 900; room += 25) {
                SCOPED_TRACE(text.toStdString() + " in " + std::to_string(room));
                const int lastRoom = room - timeRoom;
                const NoticeFit fit = fitNoticeText(font, text, name, room, lastRoom);
                ASSERT_FALSE(fit.lines.isEmpty());
                const QFontMetrics metrics(fit.font);
                for (int i = 0; i < fit.lines.size(); ++i)
                    EXPECT_LE(barTextRoom(metrics, fit.lines[i]), i + 1 == fit.lines.size() ? lastRoom : room)
                        << fit.lines[i].toStdString();
                const QString shown = fit.lines.join(QLatin1Char(' ')).simplified();
                ASSERT_TRUE(shown.startsWith(before)) << shown.toStdString();
                ASSERT_TRUE(shown.endsWith(after)) << shown.toStdString();
                const QString shownName = shown.mid(before.size(), shown.size() - before.size() - after.size())
                                              .remove(QLatin1Char(' '));
                EXPECT_TRUE(shownName.startsWith(QLatin1String(n.kept[0]))) << shownName.toStdString();
                EXPECT_TRUE(shownName.endsWith(QLatin1String(n.kept[1]))) << shownName.toStdString();
                EXPECT_LE(shownName.count(QChar(0x2026)), 1);
                // Two lines at the bar's font take it whole where they can.
                const bool twoWhole = barTextRoom(timeMetrics, text) <= lastRoom
                                      || (barTextRoom(timeMetrics, name) <= lastRoom
                                          && barTextRoom(timeMetrics, text.left(text.indexOf(name) + name.size()))
                                                 <= room
                                          && barTextRoom(timeMetrics, after) <= lastRoom);
                if (twoWhole) {
                    EXPECT_EQ(shownName, name) << fit.lines.join(QLatin1Char('|')).toStdString();
                }
            }
        }
    }
}

// "No Data" says why a tile stands on its picture: at every width it is
// drawn whole (on two lines where one has no room), never given up for the
// date, and the picture's time stands beside it wherever both fit. Seen
// failing: on a 2x2 page of the smallest window the Italian and Japanese
// "No Data" gave way to the date.
TEST_F(BottomBar, NoDataIsNeverGivenUpForTheDate)
{
    g_configuration.showTextDatetime = true;
    g_configuration.showTextMode = true;
    g_configuration.showTextResolution = true;
    const QString time = QStringLiteral("10:00:04");
    for (int sizeClass : {0, 1}) {
        for (int width = 60; width <= 480; width += 6) {
            SCOPED_TRACE(qPrintable(QStringLiteral("class %1, width %2").arg(sizeClass).arg(width)));
            OCScreenBottomMenu *bar = makeBar(width, 150);
            bar->setFontSizeClass(sizeClass);
            bar->setText(Mode, QStringLiteral("No Data"));
            bar->setText(Resolution, QStringLiteral("1920 x 1080"));
            bar->setText(DateTime, QString());
            bar->setText(DateTime, QStringLiteral("2024-01-31 ") + time + QStringLiteral(" (25/25f)"));
            const QStringList lines = bar->shownMode();
            QString joined = lines.join(QString());
            joined.remove(QLatin1Char(' '));
            EXPECT_EQ(joined.toStdString(), "NoData") << lines.join(QLatin1Char('|')).toStdString();
            const QFontMetrics metrics(bar->shownNotice().isEmpty() ? bar->textFont() : bar->shownNoticeFont());
            for (const QString &line : lines)
                EXPECT_LE(room(metrics, line), width - 2 * kMargin) << line.toStdString();
            const QFontMetrics barMetrics(bar->textFont());
            if (width >= room(barMetrics, time) + room(barMetrics, QStringLiteral("No Data")) + 4 * kMargin) {
                EXPECT_TRUE(bar->shownDateTime().contains(time)) << bar->shownDateTime().toStdString();
            }
        }
    }
}

} // namespace bottom_bar_test
