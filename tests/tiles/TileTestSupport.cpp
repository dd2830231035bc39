/*
 * Builds tiles under known settings and feeds them plain pictures. SetUp saves part of the global
 * configuration, sets fixed values and then creates the main window and frame that makeTile hands
 * to the tile factory; TearDown undoes these steps in reverse. Tiles read the time from the
 * fixture's clockMs, so a test moves time by changing that field. pushSolid hands a picture to a
 * tile, and showPictures makes the tile use it.
 */
#include "TileTestSupport.h"

#include "OPGLWidget.h"

#include "Configuration.h"

namespace tiletest {

QByteArray solidRgba(int width, int height, QColor colour)
{
    // Can start uninitialised because the loop writes all four bytes of each pixel, in the order
    // red, green, blue, alpha.
    QByteArray bytes(width * height * 4, Qt::Uninitialized);
    for (int i = 0; i < width * height; ++i) {
        bytes[4 * i] = char(colour.red());
        bytes[4 * i + 1] = char(colour.green());
        bytes[4 * i + 2] = char(colour.blue());
        bytes[4 * i + 3] = char(255);
    }
    return bytes;
}

int pushSolid(NDWidget *tile, ISite *site, int channel, int width, int height, QColor colour, int date, int time)
{
    const QByteArray bytes = solidRgba(width, height, colour);
    return tile->pushImage(reinterpret_cast<const uchar *>(bytes.constData()), width, height, 0, site, channel, date,
                           time, width, height);
}

struct TileTest::Saved {
    bool fillTheImage, motionOn, enableEventNotify, enableeventalarm, aiExAllDisplayOff;
    int leftSpace, topSpace, rightSpace, bottomSpace, fontsize, streamType, eventalarmColor, eventalarmDuration;
};

void TileTest::SetUp()
{
    OverlayTest::SetUp();
    CConfiguration &c = g_configuration;
    // The values follow the order in which Saved declares its members. Two swapped bools or ints
    // would still compile, and TearDown would then restore them into the wrong settings.
    m_saved = new Saved{c.fillTheImage, c.motionOn,  c.enableEventNotify, c.enableeventalarm,
                        c.aiExAllDisplayOff, c.leftSpace, c.topSpace, c.rightSpace,
                        c.bottomSpace, c.fontsize, c.streamType, c.eventalarmColor, c.eventalarmDuration};
    c.fillTheImage = false;
    c.motionOn = false;
    c.aiExAllDisplayOff = false;
    c.leftSpace = c.topSpace = c.rightSpace = c.bottomSpace = 0;
    mainWindow = std::make_unique<StubMainWindow>();
    frame = std::make_unique<StubFrame>();
    frame->resize(1280, 960);
    frame->show();
}

void TileTest::TearDown()
{
    // Goes before the main window, so that the tiles are destroyed while the window they were
    // created with still exists.
    frame.reset();  // deletes its tiles
    mainWindow.reset();
    CConfiguration &c = g_configuration;
    const Saved &s = *m_saved;
    c.fillTheImage = s.fillTheImage;
    c.motionOn = s.motionOn;
    c.enableEventNotify = s.enableEventNotify;
    c.enableeventalarm = s.enableeventalarm;
    c.aiExAllDisplayOff = s.aiExAllDisplayOff;
    c.leftSpace = s.leftSpace;
    c.topSpace = s.topSpace;
    c.rightSpace = s.rightSpace;
    c.bottomSpace = s.bottomSpace;
    c.fontsize = s.fontsize;
    c.streamType = s.streamType;
    c.eventalarmColor = s.eventalarmColor;
    c.eventalarmDuration = s.eventalarmDuration;
    delete m_saved;
    m_saved = nullptr;
    OverlayTest::TearDown();
}

void showPictures(NDWidget *tile)
{
    tile->tick();
    if (auto *gl = qobject_cast<OPGLWidget *>(tile))
        gl->surface()->grabFramebuffer();
}

NDWidget *TileTest::makeTile(const QRect &geometry, bool playback, IDPWidget::DISPLAY_TYPE type)
{
    IDPWidget *made = nullptr;
    EXPECT_TRUE(createDPWidget(&made, mainWindow.get(), frame.get(), type, 0, 1));
    auto *tile = dynamic_cast<NDWidget *>(made);
    // The clock reads clockMs through the fixture, so a tile must not outlive it; resetting the
    // frame in TearDown ensures that.
    tile->logic().setClock([this] { return clockMs; });
    tile->setGeometry(geometry);
    if (playback)
        tile->setPlayback(true);
    tile->requestShow();
    tile->slotShowHideTimer();
    return tile;
}

} // namespace tiletest
