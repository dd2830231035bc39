// A page that stands still (played past the end of its recordings, or
// paused) paints nothing while nothing on it changes: its render ticks and
// the window's refresh of the controls every second leave its tiles alone.

#include "FakeSite.h"
#include "NDWidget.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"
#include "SiteRecords.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <vector>

namespace still_page_test {

namespace {

class StillSite : public FakeSite
{
public:
    using FakeSite::FakeSite;
    void open(const SITEINFO *in) override { info = *in; }
    SITEINFO *getSiteInfo() override { return &info; }
};

// Paint events of the watched widgets and of everything inside them (an
// OpenGL tile's surface, the bars).
class PaintCount : public QObject
{
public:
    int paints = 0;
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class StillPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new OCDisplayFrame;
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->makeFileSite = [this](ISite **out) {
            site = new StillSite(&destroyed);
            *out = site;
            return true;
        };
    }
    void TearDown() override { delete frame; }

    // A page of `count` tiles, each showing a picture of its channel.
    QList<IDPWidget *> openShowingPage(int count)
    {
        frame->resize(1200, 700);
        frame->show();
        frame->openFileCameras(1, QPoint(-1, -1), QStringLiteral("/r/a"), QDateTime(), count, QString(), QString());
        EXPECT_TRUE(testsupport::waitFor([&] { return !frame->isOpening(); }));
        frame->finishSlides();
        QCoreApplication::processEvents();
        const QList<IDPWidget *> tiles = frame->widgets();
        for (int channel = 0; channel < tiles.size(); ++channel)
            pushPicture(channel, 100005);
        QCoreApplication::processEvents();
        frame->rotateOneStep();
        QCoreApplication::processEvents();
        return tiles;
    }

    // A 64x48 picture of the channel at 2024-01-31 `time`, through the
    // site's picture callback as the engine hands it on.
    void pushPicture(int channel, int time)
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

    // `seconds` of the page standing: a second's render ticks, then what
    // the window does once a second (it reads the page's speed to show it),
    // then what that asked to be painted.
    void stand(int seconds)
    {
        for (int s = 0; s < seconds; ++s) {
            for (int tick = 0; tick < 100; ++tick)
                frame->rotateOneStep();
            int speed = 0;
            frame->getPlaySpeed(speed);
            QCoreApplication::processEvents();
        }
    }

    OCDisplayFrame *frame = nullptr;
    StillSite *site = nullptr;
    std::atomic<int> destroyed{0};
    std::vector<quint8> pixels = std::vector<quint8>(64 * 48 * 4, 90);
};

} // namespace

// Sixteen tiles stand on their last pictures, played past their data or
// paused; once they have said so ("No Data", "PAUSE") ten seconds more
// paint nothing, and the next picture is painted again. Seen failing: every
// tile painted again every second (the speed's colour set again on its bars)
// and every three seconds (its count of ticks without a picture), each
// paint a whole OpenGL frame on OpenGL tiles: 59 % of a core for nothing.
TEST_F(StillPage, ATileStandingStillPaintsNothingUntilSomethingChanges)
{
    const struct {
        const char *what;
        int mode;
        const char *says;
    } cases[] = {
        {"past its data", PLAY_MODE_FORWARD, "No Data"},
        {"paused", PLAY_MODE_PAUSE, "PAUSE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<IDPWidget *> tiles = openShowingPage(16);
        ASSERT_EQ(tiles.size(), 16);
        site->playMode = c.mode;
        frame->selectWidget(tiles[0]);
        if (c.mode == PLAY_MODE_PAUSE)
            frame->pauseSelected();
        // Long enough for a tile without pictures to say so.
        stand(4);
        PaintCount counter;
        for (IDPWidget *tile : tiles) {
            ASSERT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), QString::fromLatin1(c.says));
            counter.watch(dynamic_cast<QWidget *>(tile));
        }
        stand(10);
        EXPECT_EQ(counter.paints, 0);
        for (IDPWidget *tile : tiles) {
            EXPECT_EQ(tile->getBottomText(OCScreenBottomMenu::Mode), QString::fromLatin1(c.says));
            EXPECT_FALSE(dynamic_cast<NDWidget *>(tile)->paintsBlank()) << "the last picture is gone";
        }
        // Something to show: painted.
        pushPicture(3, 100010);
        QCoreApplication::processEvents();
        EXPECT_TRUE(testsupport::waitFor([&] {
            frame->rotateOneStep();
            QCoreApplication::processEvents();
            return counter.paints > 0;
        })) << "a new picture was not painted";
        for (IDPWidget *tile : frame->widgets())
            frame->closeWidget(tile, true);
        QCoreApplication::processEvents();
    }
}

} // namespace still_page_test
