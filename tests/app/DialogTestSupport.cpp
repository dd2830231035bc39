/*
 * Puts application tests on a private home folder and supplies the tools they share for modal
 * boxes, waiting and looking at pictures. The fixture changes the process environment and the
 * global configuration in SetUp and reloads the settings in TearDown, so tests using it cannot run
 * side by side in one process. Modal boxes are handled by a polling timer that ticks inside the
 * box's own event loop while the opening call blocks. Colour checks build on one another: the ink
 * search ranks the colours of an area by their contrast ratio to its ground.
 */
#include "DialogTestSupport.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include "Configuration.h"
#include "TestSupport.h"

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

namespace dialogtest {

// The function's static runs the registration once, however often tests ask. One picture is then
// looked up as a probe for the whole set.
bool picturesAvailable()
{
#ifdef OPLAYER_HAVE_RESOURCES
    static const bool initialised = [] {
        oplayerInitResources();
        return true;
    }();
    (void)initialised;
    return QFile::exists(QStringLiteral(":/ORVA/images/img_loading.png"));
#else
    return false;
#endif
}

// The script flattens the sections to one JSON object, which becomes the map. A failing script, be
// it a missing file or a syntax error, yields an empty map with Python's error output in error, if
// that is given.
IniValues readIni(const QString &path, QString *error)
{
    // Interpolation is off so that percent signs stay as written, and optionxform is replaced
    // because configparser would turn keys to lower case.
    static const char *script = R"(
import configparser, json, sys
parser = configparser.RawConfigParser(interpolation=None)
parser.optionxform = str
with open(sys.argv[1], encoding='utf-8') as f:
    parser.read_file(f)
out = {}
for section in parser.sections():
    for key, value in parser.items(section):
        out[section + '/' + key] = value
print(json.dumps(out))
)";
    const testsupport::ProcessResult result = testsupport::runPython(QString::fromLatin1(script), {path});
    IniValues values;
    if (result.exitCode != 0) {
        if (error)
            *error = QString::fromUtf8(result.standardError);
        return values;
    }
    const QJsonObject object = QJsonDocument::fromJson(result.standardOutput).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        values.insert(it.key(), it.value().toString());
    return values;
}

// The old values are saved before they are overwritten, and load() comes last so that it runs with
// the new home, product names and edition in place.
void SettingsHomeTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    m_oldHome = qgetenv("HOME");
    m_oldXdgConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    g_productFolder = QStringLiteral("orva");
    g_productName = QStringLiteral("ORVA");
    g_configFileName = QStringLiteral("orva_config.ini");
    m_oldEdition = g_configuration.editionCode;
    g_configuration.editionCode = 0;
    g_configuration.load();
}

// The settings are loaded again only after the edition and the environment are back. A null byte
// array means the variable was not set at all, so it is removed and not set to an empty text.
void SettingsHomeTest::TearDown()
{
    g_configuration.editionCode = m_oldEdition;
    qputenv("HOME", m_oldHome);
    if (m_oldXdgConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldXdgConfig);
    g_configuration.load();
}

QString SettingsHomeTest::iniPath() const
{
    return CConfiguration::settingsFilePath();
}

void SettingsHomeTest::setEdition(int code)
{
    g_configuration.editionCode = code;
}

// A file that cannot be opened gives the same empty array as an empty one.
QByteArray SettingsHomeTest::iniBytes() const
{
    QFile file(iniPath());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A false from onWidget keeps the timer going, so the same widget is offered again on the next
// tick; true ends the watch.
void whenTopLevelShows(const char *className, const std::function<bool(QWidget *)> &onWidget,
                       const std::function<void()> &action)
{
    QTimer timer;
    timer.setInterval(5);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // 2000 ticks of 5 ms make 10 s. Closing the modal window lets the blocked action return.
        if (++ticks > 2000) {
            // Give up: close whatever modal window is up so the test ends.
            timer.stop();
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits(className)) {
                if (onWidget(widget))
                    timer.stop();
                return;
            }
        }
    });
    timer.start();
    action();
    // Covers an action that returned without the awaited widget.
    timer.stop();
}

QString closeNextMessageBox(const std::function<void()> &action)
{
    QString text;
    whenTopLevelShows(
        "QMessageBox",
        [&](QWidget *widget) {
            auto *box = static_cast<QMessageBox *>(widget);
            // The text is read before accept() ends the box. It is the informative text, not the
            // box's main text.
            text = box->informativeText();
            box->accept();
            return true;
        },
        action);
    return text;
}

// The condition is tested before the clock, so one that already holds succeeds at once whatever
// the timeout.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

// Pictures go below the build folder; one of the same name is overwritten.
QImage saveScreenshot(QWidget *widget, const QString &name, const QString &subfolder)
{
    const QString folder = testsupport::binaryDir() + QStringLiteral("/screenshots/") + subfolder;
    QDir().mkpath(folder);
    if (!widget->isVisible())
        widget->show();
    QApplication::processEvents();
    QImage image = widget->grab().toImage();
    if (widget->testAttribute(Qt::WA_TranslucentBackground)) {
        // What shows through a translucent window: a mid grey desktop.
        QImage onDesktop(image.size(), QImage::Format_RGB32);
        onDesktop.fill(QColor(128, 128, 128));
        QPainter painter(&onDesktop);
        painter.drawImage(0, 0, image);
        painter.end();
        image = onDesktop;
    }
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Looks at every second pixel of every second row, a quarter of the picture, so a colour on
// skipped pixels alone is not counted.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rgb.height(); y += 2) {
        for (int x = 0; x < rgb.width(); x += 2)
            colours.insert(rgb.pixel(x, y));
    }
    return colours.size();
}

// The order of the colours does not matter. Grey 128 has a luminance of about 0.216, so white on
// it gives 1.05 / 0.266, about 3.95.
double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString Ink::describe() const
{
    return QStringLiteral("%1 on %2 (%3:1)")
        .arg(ink.isValid() ? ink.name() : QStringLiteral("nothing"), ground.name())
        .arg(ratio, 0, 'f', 2);
}

// The first pass finds the ground, the second the ink. With 100 white pixels, 5 black and 1 red,
// the ground is white, the ink black, and the single red pixel is passed over. The area is clipped
// to the image; if nothing is left, or only one colour, ink stays invalid and ratio stays 1.
Ink inkOf(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    Ink seen;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            seen.ground = QColor(it.key());
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor(it.key()), seen.ground);
        if (it.value() >= 2 && ratio > seen.ratio) {
            seen.ratio = ratio;
            seen.ink = QColor(it.key());
        }
    }
    return seen;
}

// A sheet without the marker comes back whole. One that cannot be opened fails the test but still
// takes its place in the list.
QList<QPair<QString, QString>> skinSheets()
{
    QList<QPair<QString, QString>> sheets;
    const QDir folder(testsupport::binaryDir() + QStringLiteral("/app/css"));
    const struct {
        const char *name, *file;
    } skins[] = {{"Gray-Orange", "style.css"}, {"Blue-Sky", "style_light.css"}, {"Black-Red", "style_gray.css"},
                 {"Navy-Sky", "style_navy.css"}};
    for (const auto &skin : skins) {
        QFile css(folder.filePath(QLatin1String(skin.file)));
        EXPECT_TRUE(css.open(QIODevice::ReadOnly)) << skin.file;
        sheets << qMakePair(QLatin1String(skin.name),
                            QString::fromUtf8(css.readAll()).split(QStringLiteral("/***Resolution***/")).value(0));
    }
    return sheets;
}

} // namespace dialogtest
