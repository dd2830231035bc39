// The information panel: events and "Play Event", the device fields that
// turn yellow, the live-stream sections, its two layouts and the edition
// that shows device status.

#include "FakeTile.h"
#include "OCInfoPanel.h"
#include "OverlayTestSupport.h"
#include "OverlayPictures.h"

#include "Configuration.h"
#include "DateHelpers.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace info_panel_test {

using overlaytest::OverlayTest;

namespace {

// Builds a panel on a recording tile for each test. makePanel() is separate from SetUp() so that a
// test can change g_configuration and then build a panel that sees the new values.
class InfoPanel : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        makePanel();
    }

    void makePanel()
    {
        // Replacing the tile also deletes the previous panel, its child, so pointers to widgets
        // found earlier are invalid after this.
        tile.reset(new FakeTile);
        tile->resize(480, 270);
        panel = new OCInfoPanel(tile.get());
        panel->setShown(false);
    }

    template <typename T = QWidget>
    T *child(const char *name) const
    {
        // The ASSERT macros need a function returning void, so a missing widget is reported here
        // by name and null is returned.
        T *widget = panel->findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // isVisible() would be false for everything, as the fixture never shows the tile. isHidden()
    // looks at the widget's own state, so a section inside a folded group still counts as shown.
    bool shown(const char *name) const { return !child(name)->isHidden(); }

    std::unique_ptr<FakeTile> tile;
    OCInfoPanel *panel = nullptr;
};

} // namespace

TEST_F(InfoPanel, SecondEventUpdatesTheFieldsButPlaysFromTheFirst)
{
    const QDateTime first(QDate(2024, 1, 31), QTime(12, 0, 5));
    const QDateTime second(QDate(2024, 1, 31), QTime(12, 3, 7));
    panel->showEvent(first, QStringLiteral("Motion"), 2);
    // A relay of -1 means the event brings none: the 2 from the first event must stay, while type
    // and time are replaced.
    panel->showEvent(second, QStringLiteral("Sensor"), -1);

    EXPECT_EQ(panel->field(4), QStringLiteral("Sensor"));
    EXPECT_EQ(panel->field(5), QStringLiteral("01/31/2024 (12:03:07)"));
    EXPECT_EQ(child<QLabel>("lbEventTime")->text(), QStringLiteral("01/31/2024 (12:03:07)"));
    EXPECT_EQ(panel->firstEventTime(), first);
    QDateTime time;
    QString type;
    // Starts at a value the panel would not return, so the check proves that getEventInfo() wrote
    // it.
    int relay = -5;
    EXPECT_TRUE(panel->getEventInfo(time, type, relay));
    EXPECT_EQ(time, second);
    EXPECT_EQ(type, QStringLiteral("Sensor"));
    EXPECT_EQ(relay, 2);

    // An empty type keeps the previous one.
    panel->showEvent(second.addSecs(1), QString(), 4);
    panel->getEventInfo(time, type, relay);
    EXPECT_EQ(type, QStringLiteral("Sensor"));
    // A relay that is given, unlike -1, replaces the old one.
    EXPECT_EQ(relay, 4);

    QSignalSpy gotoPlay(panel, &OCInfoPanel::signalGotoPlay);
    QSignalSpy pressed(panel, &OCInfoPanel::signalMousePress);
    // Three events have been shown by now, yet playback must start at the first one's time. The
    // click must also report a mouse press, once.
    child<QPushButton>("pbPlayEvent")->click();
    ASSERT_EQ(gotoPlay.count(), 1);
    EXPECT_EQ(gotoPlay.at(0).at(0).toDateTime(), first);
    EXPECT_EQ(pressed.count(), 1);
}

TEST_F(InfoPanel, PlayEventOutsideThePopUpPlaysTheLastMinute)
{
    QSignalSpy gotoPlay(panel, &OCInfoPanel::signalGotoPlay);
    // The panel reads the clock itself, so the exact time is unknown. Reading it before and after
    // the call gives the two bounds that the played time must lie between.
    const QDateTime before = wallClockAsRecorded().addSecs(-60);
    panel->slotGotoPlay();
    const QDateTime after = wallClockAsRecorded().addSecs(-60);
    ASSERT_EQ(gotoPlay.count(), 1);
    const QDateTime played = gotoPlay.at(0).at(0).toDateTime();
    EXPECT_LE(before, played);
    EXPECT_LE(played, after);
    // The slot also keeps the time it played as the first event time, which the next real event
    // must then replace.
    EXPECT_EQ(panel->firstEventTime(), played);

    // A first event after that still sets the first event time once.
    const QDateTime event(QDate(2024, 5, 1), QTime(8, 0));
    panel->showEvent(event, QStringLiteral("Motion"), -1);
    EXPECT_EQ(panel->firstEventTime(), event);
    QDateTime time;
    QString type;
    int relay = -1;
    EXPECT_TRUE(panel->getEventInfo(time, type, relay));
    // No event has brought a relay so far, and that is expected to read as 0 rather than -1.
    EXPECT_EQ(relay, 0);
}

TEST_F(InfoPanel, DeviceFieldsTurnYellowOnlyWhenTheirTextChanges)
{
    const QString yellow = QStringLiteral("color:yellow;font-size:20px;");
    QLabel *cpu = child<QLabel>("lbCpu");
    EXPECT_EQ(cpu->text(), QStringLiteral("0%"));
    EXPECT_EQ(cpu->styleSheet(), QStringLiteral("color:white; font-size:20px;"));
    // Ids 19 to 27 belong to the nine labels listed below. Each gets a text that differs from its
    // starting one, so each must turn yellow.
    for (int id = 19; id <= 27; ++id) {
        panel->setField(id, QStringLiteral("v%1").arg(id));
        EXPECT_EQ(panel->field(id), QStringLiteral("v%1").arg(id));
    }
    for (const char *name : {"lbCamIp", "lbCpu", "lbMemory", "lbDisk", "lbBps", "lbCps", "lbPps",
                             "lbRtt", "lbConnectUser"})
        EXPECT_EQ(child<QLabel>(name)->styleSheet(), yellow) << name;

    // The same text again sets nothing.
    QLabel *memory = child<QLabel>("lbMemory");
    // The style is put back to white by hand; if setField() restyled the label for an equal text,
    // yellow would return and the next check would fail.
    memory->setStyleSheet(QStringLiteral("color:white;"));
    panel->setField(21, QStringLiteral("v21"));
    EXPECT_EQ(memory->styleSheet(), QStringLiteral("color:white;"));
    panel->setField(21, QStringLiteral("512MB/2048MB"));
    EXPECT_EQ(memory->styleSheet(), yellow);
    EXPECT_EQ(memory->text(), QStringLiteral("512MB/2048MB"));

    // Other fields keep their style; ids outside the table are ignored.
    panel->setField(0, QStringLiteral("North Gate"));
    EXPECT_EQ(child<QLabel>("lbSiteName")->text(), QStringLiteral("North Gate"));
    EXPECT_TRUE(child<QLabel>("lbSiteName")->styleSheet().isEmpty());
    // 28 is the first id past the table and -1 lies before it. Both must be harmless to set, and
    // 28 reads back as an empty text.
    panel->setField(28, QStringLiteral("x"));
    panel->setField(-1, QStringLiteral("x"));
    EXPECT_EQ(panel->field(28), QString());
}

TEST_F(InfoPanel, LiveStreamKindsShowOneSection)
{
    // The order matters: kind 3 belongs to the first entry, so the section for a kind is at index
    // kind - 3, and kind 6 is wgGpsInfo.
    const char *const sections[] = {"wgLprInfo", "wgThmInfo", "wgEnvInfo", "wgGpsInfo"};
    // At first no section is hidden by itself; only the group around them is.
    for (const char *name : sections)
        EXPECT_TRUE(shown(name)) << name;
    EXPECT_FALSE(shown("gbLiveStreamInformation"));

    // The panel listens to its own signal, so emitting it from here drives the same path as a real
    // sender.
    emit panel->signalLiveStreamInfoPanel(9); // unknown: group only
    EXPECT_TRUE(shown("gbLiveStreamInformation"));
    for (const char *name : sections)
        EXPECT_TRUE(shown(name)) << name;

    for (int kind = 3; kind <= 6; ++kind) {
        emit panel->signalLiveStreamInfoPanel(kind);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shown(sections[i]), i == kind - 3) << kind << sections[i];
    }
    // This follows kind 6, so the GPS section is already the one showing, and kind 2 must leave it
    // that way.
    emit panel->signalLiveStreamInfoPanel(2);
    EXPECT_TRUE(shown("wgGpsInfo"));
    EXPECT_FALSE(shown("wgLprInfo"));

    // The information layout folds the live-stream group away again.
    panel->setShown(true);
    EXPECT_FALSE(shown("gbLiveStreamInformation"));
    EXPECT_TRUE(shown("gbChannelInformation"));
}

TEST_F(InfoPanel, LayoutsFollowTheMode)
{
    EXPECT_FALSE(panel->isPopupMode());
    EXPECT_EQ(child<QLabel>("lbEventTitle")->text(), QStringLiteral("Information"));
    EXPECT_TRUE(shown("gbChannelInformation"));
    EXPECT_FALSE(shown("gbButtons"));
    EXPECT_FALSE(shown("gbEventInformation"));
    EXPECT_FALSE(shown("wgDorvo"));
    EXPECT_FALSE(shown("wgRelay"));

    // Once an event has been shown, setShown(true) leads to the pop-up layout. The event has no
    // relay, and the relay group stays hidden.
    panel->showEvent(QDateTime(QDate(2024, 1, 1), QTime(1, 2, 3)), QStringLiteral("Motion"), -1);
    panel->setShown(true);
    EXPECT_TRUE(panel->isPopupMode());
    EXPECT_EQ(child<QLabel>("lbEventTitle")->text(), QStringLiteral("Smart Event Popup"));
    EXPECT_TRUE(shown("gbButtons"));
    EXPECT_FALSE(shown("gbChannelInformation"));
    EXPECT_FALSE(shown("wgRelay"));

    // Expanding shows the event and live-stream groups; the pop-up layout folds them.
    QSignalSpy pressed(panel, &OCInfoPanel::signalMousePress);
    child<QPushButton>("pbExpand")->click();
    EXPECT_TRUE(shown("gbEventInformation"));
    EXPECT_TRUE(shown("gbLiveStreamInformation"));
    EXPECT_EQ(pressed.count(), 1);
    // Mode 1 is the pop-up. Setting it again must fold the groups and also uncheck the button, so
    // that the button's state matches what is on screen.
    panel->setMode(1);
    EXPECT_FALSE(shown("gbEventInformation"));
    EXPECT_FALSE(child<QPushButton>("pbExpand")->isChecked());

    // Mode 0 is the information layout; it must bring the channel group back and hide the pop-up's
    // buttons.
    panel->setMode(0);
    EXPECT_FALSE(panel->isPopupMode());
    EXPECT_TRUE(shown("gbChannelInformation"));
    EXPECT_FALSE(shown("gbButtons"));
}

TEST_F(InfoPanel, DeviceStatusEditionShowsDeviceGroupsInsteadOfTheChannel)
{
    // The panel from SetUp() was built under another edition, so the code is set first and a new
    // panel is made after it. The assertion stops the test if this code no longer gives a dorvo
    // edition.
    g_configuration.editionCode = 860; // "dorvo(pro)"
    ASSERT_TRUE(g_configuration.editionString().contains(QLatin1String("dorvo")));
    makePanel();
    EXPECT_TRUE(shown("wgDorvo"));
    EXPECT_FALSE(shown("wgOnDeviceStatus"));
    EXPECT_FALSE(shown("gbChannelInformation"));

    panel->setMode(2); // any other mode keeps the channel group
    EXPECT_TRUE(shown("gbChannelInformation"));
    EXPECT_TRUE(shown("wgDorvo"));

    QSignalSpy detail(panel, &OCInfoPanel::signalDorVoDeviceDetailOpen);
    // Field 19 is the camera address, and the detail button must send its current text along with
    // the signal.
    panel->setField(19, QStringLiteral("10.0.0.7"));
    child<QPushButton>("pbDeviceDetail")->click();
    ASSERT_EQ(detail.count(), 1);
    EXPECT_EQ(detail.at(0).at(0).toString(), QStringLiteral("10.0.0.7"));
}

TEST_F(InfoPanel, CloseAndEndButtonsCallTheTile)
{
    child<QPushButton>("pbClose")->click();
    child<QPushButton>("pbEndEvent")->click();
    // The tile records calls in the order they arrive, so this checks the order and the flag as
    // well: closing the panel passes false, while ending the event calls the slot without an
    // argument.
    EXPECT_EQ(tile->calls, QStringList({"slotInfoClicked(false)", "slotCloseClicked"}));
}

TEST_F(InfoPanel, ButtonPicturesFollowEditionSkinAndIconSize)
{
    struct Case {
        int edition, skin, iconsize;
        const char *close;
    };
    // Rows two and three differ only in edition, which shows that edition 210 outranks the skin.
    // Skins 2 and 3 keep the 16 pixel picture even with iconsize 1; with skin 0 that size picks
    // the 2x picture.
    const Case cases[] = {
        {0, 0, 0, ":/ORVA/images/screenmenu/bt_vod_close_p_16.png"},
        {210, 2, 1, ":/ORVA/images/felo_s/screenmenu/bt_vod_close_p_16.png"},
        {0, 2, 1, ":/ORVA/images/gray/screenmenu/bt_vod_close_p_16.png"},
        {0, 3, 1, ":/ORVA/images/light/screenmenu/bt_vod_close_p_16.png"},
        {0, 0, 1, ":/ORVA/images_2x/screenmenu/bt_vod_close_p_16_2x.png"},
    };
    for (const Case &c : cases) {
        SKIP_WITHOUT_PICTURE(QLatin1String(c.close));
        g_configuration.editionCode = c.edition;
        g_configuration.skin = c.skin;
        g_configuration.iconsize = c.iconsize;
        // The panel is built anew for each case, after the configuration has been set, so that its
        // buttons are made under those values.
        makePanel();
        EXPECT_TRUE(overlaytest::showsPicture(child<QPushButton>("pbClose")->icon(), QLatin1String(c.close),
                                              QSize(16, 16)))
            << c.close;
    }
}

} // namespace info_panel_test
