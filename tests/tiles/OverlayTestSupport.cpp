/*
 * Holds the state and helpers that the overlay tests share. SetUp copies the global settings into
 * a Saved object, empties the warning list and puts a message handler in front of the current one;
 * TearDown undoes this and fails the test if a connection warning was recorded. The list and the
 * handler pointer are global to the program, so one fixture can be active at a time. A derived
 * fixture has to call the base SetUp before it changes settings or builds widgets, or the changes
 * are saved as if they were the originals and early warnings are lost. The remaining helpers
 * compare pictures, send mouse events, write screenshots and fill a small database.
 */
#include "OverlayTestSupport.h"

#include "CDBManager.h"
#include "Configuration.h"
#include "DatabaseContext.h"
#include "TestSupport.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QWidget>

namespace overlaytest {

namespace {
// Qt calls the message handler on whichever thread logs, so the list needs a lock.
QMutex warningsLock;
QStringList warnings; // guarded by warningsLock
QtMessageHandler previousHandler = nullptr;

// Messages are passed on after recording, so the normal log output stays complete. The null check
// also covers the moment in SetUp when this handler is installed but the pointer to the old one is
// not yet stored.
void recordConnectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("QObject::connect"))) {
        QMutexLocker lock(&warningsLock);
        warnings << message;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

void initResources()
{
#ifdef OPLAYER_HAVE_RESOURCES
    // SetUp comes here for every test; the static initialiser runs the registration the first time
    // only.
    static const bool once = [] {
        oplayerInitResources();
        return true;
    }();
    (void)once;
#endif
}

bool resourcesLinked()
{
#ifdef OPLAYER_HAVE_RESOURCES
    return true;
#else
    return false;
#endif
}

bool showsPicture(const QIcon &icon, const QString &path, QSize size)
{
    // Without this check an icon with no picture would match a path with no picture, because two
    // null images compare equal.
    if (icon.isNull())
        return false;
    // Both sides are rendered at the same size and compared by pixels, since QIcon has no
    // comparison of content.
    return icon.pixmap(size).toImage() == QIcon(path).pixmap(size).toImage();
}

void showBarTextsAndBands()
{
    g_configuration.showTextSitename = true;
    g_configuration.showTextChannelTitle = true;
    g_configuration.showTextBackgroundTop = true;
    g_configuration.showTextBackground = true;
}

int countPixels(const QImage &image, const QRect &rect, QRgb colour)
{
    // Clipping keeps pixel() within the image. A rectangle wholly outside leaves an empty one
    // whose bottom is above its top, so the loops do not run and the count is 0.
    const QRect inside = rect.intersected(image.rect());
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move; the buttons held during it travel in `buttons`.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the caller can
    // check the effect on the next line.
    QApplication::sendEvent(widget, &event);
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    return saveScreenshot(widget->grab().toImage(), name);
}

QString saveScreenshot(const QImage &image, const QString &name)
{
    const QString folder = testsupport::binaryDir() + QStringLiteral("/screenshots");
    // mkpath also succeeds when the folder is already there, so repeated runs simply overwrite the
    // pictures.
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path);
    return path;
}

QStringList connectWarnings()
{
    QMutexLocker lock(&warningsLock);
    return warnings;
}

// SetUp fills this by position, so the order of the fields must match its initialiser list. A new
// setting needs a field here, a value there and a line in TearDown.
struct OverlayTest::Saved {
    int editionCode, skin, iconsize, eventpopupRelayNumber;
    bool showTextSitename, showTextChannelTitle, showTextMode, showTextDatetime,
        showTextResolution, showTextPtz, showTextDzoom, showTextBackground, showTextBackgroundTop;
    QString styleSheet;
};

void OverlayTest::SetUp()
{
    initResources();
    const CConfiguration &c = g_configuration;
    m_saved = new Saved{c.editionCode,          c.skin,
                        c.iconsize,             c.eventpopupRelayNumber,
                        c.showTextSitename,     c.showTextChannelTitle,
                        c.showTextMode,         c.showTextDatetime,
                        c.showTextResolution,   c.showTextPtz,
                        c.showTextDzoom,        c.showTextBackground,
                        c.showTextBackgroundTop, c.styleSheet};
    {
        // Cleared before the handler goes in, so a warning from an earlier test cannot fail this
        // one.
        QMutexLocker lock(&warningsLock);
        warnings.clear();
    }
    previousHandler = qInstallMessageHandler(recordConnectWarnings);
}

void OverlayTest::TearDown()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    // EXPECT rather than ASSERT: a failure here must not return early, or the settings below would
    // stay changed for the next test.
    EXPECT_EQ(connectWarnings(), QStringList()) << "a connection by name failed";
    CConfiguration &c = g_configuration;
    const Saved &s = *m_saved;
    c.editionCode = s.editionCode;
    c.skin = s.skin;
    c.iconsize = s.iconsize;
    c.eventpopupRelayNumber = s.eventpopupRelayNumber;
    c.showTextSitename = s.showTextSitename;
    c.showTextChannelTitle = s.showTextChannelTitle;
    c.showTextMode = s.showTextMode;
    c.showTextDatetime = s.showTextDatetime;
    c.showTextResolution = s.showTextResolution;
    c.showTextPtz = s.showTextPtz;
    c.showTextDzoom = s.showTextDzoom;
    c.showTextBackground = s.showTextBackground;
    c.showTextBackgroundTop = s.showTextBackgroundTop;
    c.styleSheet = s.styleSheet;
    delete m_saved;
    m_saved = nullptr;
}

QString makeGridDatabase()
{
    const QString file = mainDatabasePath();
    CDBManager manager;
    manager.open(file);
    manager.connection().execDML(
        "insert into sites (id, name, totalcamera) values (7, 'yard', 2);"
        "insert into channels (id, siteid, name, seq, brightness, nickname, select_area)"
        " values (5, 7, 'gate', 0, 70, null, 'old'), (6, 7, 'door', 1, 50, 'n', 'other');"
        "insert into sites_on (id, name, totalcamera) values (1000000, 'remote', 1);"
        "insert into channels_on (id, siteid, name, seq, select_area) values (1000001, 1000000, 'r', 0, 'old');");
    // Closed before the path is handed out, so the caller does not meet a connection still open
    // from here.
    manager.close();
    return file;
}

} // namespace overlaytest
