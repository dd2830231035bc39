// The grid model's event alarms and captions on the cells of a site's channel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "CircleWidget.h"
#include "Configuration.h"
#include "FakeGridHost.h"
#include "OCColumnItem.h"
#include "OCDisplayLayout.h"
#include "OCRowItem.h"

namespace grid_alarm_test {

namespace {

// A 2 x 2 grid whose tiles differ from the live tile of site A channel 3 in one respect at most,
// so a test can tell whether site, channel or playback decided the result. The constructor
// overwrites two global settings and the destructor puts them back. The layout is declared after
// the host and the page, so it is destroyed before both.
struct AlarmPage {
    AlarmPage()
        : savedDuration(g_configuration.eventalarmDuration)
        , savedVideoLoss(g_configuration.videolossDisplay)
    {
        // The setting is in seconds: a ring started with 3 is expected to report a duration of
        // 3000.
        g_configuration.eventalarmDuration = 3;
        g_configuration.videolossDisplay = true;
        page.resize(1000, 600);
        host.page = &page;
        siteA = host.site(0x1111);
        siteB = host.site(0x2222);
        layout.reset(new OCDisplayLayout(nullptr, &host));
        layout->addRows(2);
        layout->addColumns(2);
        // (0,0) site A ch 3, (0,1) site A ch 4, (1,0) site B ch 3, (1,1) site A ch 3 playback
        const struct {
            ISite *site;
            int channel;
            bool playback;
        } specs[] = {{siteA, 3, false}, {siteA, 4, false}, {siteB, 3, false}, {siteA, 3, true}};
        for (int k = 0; k < 4; ++k) {
            FakeTile *t = host.makeTile();
            t->site = specs[k].site;
            t->channel = specs[k].channel;
            t->playback = specs[k].playback;
            tiles.append(t);
            EXPECT_TRUE(layout->setCellWidget(FakeGridHost::id(t), k / 2, k % 2));
        }
        layout->setArea(QRect(0, 0, 1000, 600));
        // Gives the tiles their rectangles, from which the expected ring geometry is worked out.
        layout->relayout(nullptr);
    }
    ~AlarmPage()
    {
        g_configuration.eventalarmDuration = savedDuration;
        g_configuration.videolossDisplay = savedVideoLoss;
    }

    // Reads the overlay pointer the model keeps for a cell, null when there is no overlay. Row and
    // column must exist, because at() does not accept an index out of range.
    CircleWidget *ringAt(int row, int col) const
    {
        return layout->getRows().at(row)->columns.at(col)->circle;
    }
    // Captions are counted as well as alarm rings, since both sit in the same pointer of the cell.
    int ringCount() const
    {
        int n = 0;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                n += ringAt(r, c) ? 1 : 0;
        return n;
    }

    int savedDuration;
    bool savedVideoLoss;
    FakeGridHost host;
    QWidget page;
    ISite *siteA, *siteB;
    std::unique_ptr<OCDisplayLayout> layout;
    QList<FakeTile *> tiles;
};

// An object given to deleteLater dies when its DeferredDelete event is delivered. The tests run no
// event loop, so this delivers those events for all receivers, after which a QPointer shows
// whether the overlay is gone.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(GridAlarm, AnAlarmRingsOnlyTheLiveTilesOfThatSiteAndChannel)
{
    AlarmPage p;
    p.layout->showEventAlarm(0x1111, 3, true);
    ASSERT_EQ(p.ringCount(), 1);
    CircleWidget *ring = p.ringAt(0, 0);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->parentWidget(), &p.page);
    EXPECT_TRUE(ring->isRunning());
    EXPECT_FALSE(ring->isCaptionMode());
    EXPECT_TRUE(ring->isAntialiased());
    EXPECT_EQ(ring->duration(), 3000);
    EXPECT_FALSE(ring->isHidden());
    EXPECT_EQ(ring->geometry(), CircleWidget::ringGeometry(p.tiles[0]->rect));

    // A running ring is left alone.
    ring->nextAnimationFrame();
    // The same pointer and a tick count still at 1 show that the second alarm neither replaced the
    // ring nor started its count again.
    p.layout->showEventAlarm(0x1111, 3, true);
    EXPECT_EQ(p.ringAt(0, 0), ring);
    EXPECT_EQ(ring->tickCount(), 1);

    p.layout->showEventAlarm(0x9999, 3, true);  // an unknown site
    p.layout->showEventAlarm(0x2222, 4, true);  // a channel that site does not show
    EXPECT_EQ(p.ringCount(), 1);
}

TEST(GridAlarm, TurningAnAlarmOffReleasesTheRingsEvenOnPlaybackTiles)
{
    AlarmPage p;
    p.layout->showEventAlarm(0x1111, 3, false);  // nothing to remove: nothing changes
    EXPECT_EQ(p.ringCount(), 0);

    p.layout->showCaption(0x1111, 3, QStringLiteral("Video Loss"), true);  // includes playback
    ASSERT_EQ(p.ringCount(), 2);
    // Taken while the cells still hold the overlays; the QPointers turn null once the objects are
    // destroyed.
    QPointer<CircleWidget> live = p.ringAt(0, 0), playback = p.ringAt(1, 1);
    p.layout->showEventAlarm(0x1111, 3, false);
    // The cells forget their overlays at once, before the deferred deletion has run.
    EXPECT_EQ(p.ringCount(), 0);
    runDeferredDeletes();
    EXPECT_TRUE(live.isNull());
    EXPECT_TRUE(playback.isNull());
}

TEST(GridAlarm, ARingThatRunsOutIsForgottenAndDeleted)
{
    AlarmPage p;
    // Must follow the construction of the page, which sets the duration to 3; the page's
    // destructor restores the saved value.
    g_configuration.eventalarmDuration = 0;
    p.layout->showEventAlarm(0x2222, 3, true);
    QPointer<CircleWidget> ring = p.ringAt(1, 0);
    ASSERT_TRUE(ring);
    ring->nextAnimationFrame();
    ring->nextAnimationFrame();  // closes at the second tick
    // The cell's pointer is cleared as the ring closes, while the object still waits for its
    // deferred deletion, so the model is not left with a dangling pointer.
    EXPECT_EQ(p.ringAt(1, 0), nullptr);
    runDeferredDeletes();
    EXPECT_TRUE(ring.isNull());
    // The next alarm makes a new ring.
    p.layout->showEventAlarm(0x2222, 3, true);
    EXPECT_NE(p.ringAt(1, 0), nullptr);
}

TEST(GridAlarm, Captions)
{
    AlarmPage p;
    p.layout->showCaption(0x1111, 3, QStringLiteral("Video Loss"), false);
    EXPECT_EQ(p.tiles[0]->bottomText0, QStringLiteral("Video Loss"));
    EXPECT_EQ(p.tiles[3]->bottomText0, QString());  // playback tile skipped unless forced
    CircleWidget *caption = p.ringAt(0, 0);
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->isCaptionMode());
    EXPECT_TRUE(caption->isRunning());
    EXPECT_FALSE(caption->isTimerActive());  // stays until removed
    EXPECT_EQ(caption->captionText(), QStringLiteral("Video Loss"));

    // A running ring on the cell is stopped and reused, and stays with the cell.
    p.layout->showEventAlarm(0x2222, 3, true);
    CircleWidget *ring = p.ringAt(1, 0);
    ASSERT_TRUE(ring && ring->isTimerActive());
    p.layout->showCaption(0x2222, 3, QStringLiteral("No Data"), false);
    EXPECT_EQ(p.ringAt(1, 0), ring);
    EXPECT_TRUE(ring->isCaptionMode());
    EXPECT_FALSE(ring->isTimerActive());
    EXPECT_EQ(ring->tickCount(), 0);

    // With VIDEOLOSS_DISPLAY off and no force, the text is set and the overlay goes.
    g_configuration.videolossDisplay = false;
    // The raw pointer would dangle after the deletion and could not be tested, so a QPointer
    // follows the same object.
    QPointer<CircleWidget> gone = caption;
    p.layout->showCaption(0x1111, 3, QString(), false);
    EXPECT_EQ(p.ringAt(0, 0), nullptr);
    EXPECT_EQ(p.tiles[0]->bottomText0, QString());
    runDeferredDeletes();
    EXPECT_TRUE(gone.isNull());
    // Forced, it is shown anyway.
    p.layout->showCaption(0x1111, 3, QStringLiteral("Video Loss"), true);
    EXPECT_TRUE(p.ringAt(0, 0) && p.ringAt(0, 0)->isCaptionMode());
    EXPECT_TRUE(p.ringAt(1, 1) && p.ringAt(1, 1)->isCaptionMode());
}

TEST(GridAlarm, RingsGoWithTheirCells)
{
    AlarmPage p;
    p.layout->showEventAlarm(0x1111, 3, true);
    p.layout->showCaption(0x2222, 3, QStringLiteral("Video Loss"), false);
    QPointer<CircleWidget> ring = p.ringAt(0, 0), caption = p.ringAt(1, 0);
    ASSERT_TRUE(ring && caption);
    p.layout->clear();
    runDeferredDeletes();
    EXPECT_TRUE(ring.isNull());
    EXPECT_TRUE(caption.isNull());

    // The first page is still alive, so this one saves the values 3 and true which that page set.
    // Destruction runs in reverse order, and the first page then restores the original settings.
    AlarmPage q;
    q.layout->showEventAlarm(0x1111, 3, true);
    QPointer<CircleWidget> last = q.ringAt(0, 0);
    // The page widget that parents the ring outlives this reset, so a ring that disappears here
    // was released by the model and not by its parent.
    q.layout.reset();
    runDeferredDeletes();
    EXPECT_TRUE(last.isNull());
}

} // namespace grid_alarm_test
