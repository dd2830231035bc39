// Printing a tile from the window, and the still saved when no picture comes
// from the site: an OpenGL tile carries the same bars and border as a painter
// tile. The PDF is read back with pdftoppm, never with our own code. Needs a
// display (OpenGL).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "Configuration.h"
#include "DialogTestSupport.h"
#include "IDPWidget.h"
#include "NDWidget.h"
#include "OCCell.h"
#include "OCDisplayLayout.h"
#include "OCDisplayFrame.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "OCScreenMenuSub.h"
#include "OPGLWidget.h"
#include "OPlayer.h"
#include "RecGen.h"
#include "StartupRules.h"
#include "TestSupport.h"
#include "TileKind.h"

namespace print_tiles_test {

using namespace dialogtest;

namespace {

bool glContextAvailable()
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.create();
    return context.makeCurrent(&surface);
}

// Per-channel median colour of the page's pixels in `area`.
QColor medianColour(const QImage &page, const QRect &area)
{
    std::vector<int> r, g, b;
    const QRect inside = area.intersected(page.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = page.pixel(x, y);
            r.push_back(qRed(p));
            g.push_back(qGreen(p));
            b.push_back(qBlue(p));
        }
    if (r.empty())
        return QColor();
    const auto median = [](std::vector<int> &v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    return QColor(median(r), median(g), median(b));
}

int colourDistance(const QColor &a, const QColor &b)
{
    return std::max({qAbs(a.red() - b.red()), qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())});
}

// The part of a page that is not white paper.
QRect inkOnPage(const QImage &page)
{
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The printed picture on a page: the rows mostly covered with ink (a line
// of text above or below covers little of its row).
QRect pictureOnPage(const QImage &page)
{
    const QRect ink = inkOnPage(page);
    QRect picture;
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        int covered = 0;
        for (int x = ink.left(); x <= ink.right(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255))
                ++covered;
        if (covered > ink.width() * 3 / 4)
            picture |= QRect(ink.left(), y, ink.width(), 1);
    }
    return picture;
}

// Share of the pixels in `area` where two pages differ clearly.
double differingShare(const QImage &a, const QImage &b, const QRect &area)
{
    const QRect inside = area.intersected(a.rect()).intersected(b.rect());
    if (inside.isEmpty())
        return 0;
    int differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (colourDistance(QColor(a.pixel(x, y)), QColor(b.pixel(x, y))) > 48)
                ++differing;
    return double(differing) / (inside.width() * inside.height());
}

int medianLightness(const QImage &image)
{
    std::vector<int> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(QColor(image.pixel(x, y)).lightness());
    if (values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// What a printed tile shows where its bars and border are.
struct PrintedTile {
    QColor titleBand;
    QColor bottomBand;
    QColor leftBorder;
    QColor rightBorder;
    QColor picture;
};

class PrintedTiles : public SettingsHomeTest
{
protected:
    void SetUp() override
    {
        SettingsHomeTest::SetUp();
        if (!testsupport::haveProgram(QStringLiteral("pdftoppm")))
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        if (!QPrinterInfo::availablePrinters().isEmpty())
            GTEST_SKIP() << "a printer is installed: the page would go to it";
        if (!glContextAvailable()) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                FAIL() << "no OpenGL context here";
            GTEST_SKIP() << "no OpenGL context can be made here (run on a display)";
        }
        ASSERT_TRUE(m_dir.isValid());
        picturesAvailable();
        // OpenGL tiles on this renderer too: they are what is printed here.
        tilekind::setSoftwareStandIn(false);
        recgen::FolderSpec spec;
        spec.channels = 1;
        spec.base.video.width = 320;
        spec.base.video.height = 240;
        spec.base.video.fps = 10;
        spec.base.video.gop = 10;
        spec.base.durationMs = 20000;
        QString error;
        ASSERT_TRUE(recgen::writeFolder(recordingFolder(), spec, manifest, &error)) << error.toStdString();
    }

    void TearDown() override
    {
        tilekind::setSoftwareStandIn(true);
        SettingsHomeTest::TearDown();
    }

    QString recordingFolder() const { return m_dir.path() + QStringLiteral("/rec"); }

    // Plays the recording in one tile of the chosen kind and hands the window
    // and the tile to `use`.
    void withPlayingTile(bool openGL, const std::function<void(OPlayer &, NDWidget *)> &use)
    {
        g_configuration.specHigh = openGL;
        g_configuration.capturepath = m_dir.path() + (openGL ? QStringLiteral("/gl") : QStringLiteral("/painter"));
        ASSERT_TRUE(g_configuration.save());
        OPlayer window(nullptr);
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
        auto *page = qobject_cast<OCDisplayFrame *>(window.form()->twDisplay->currentWidget());
        ASSERT_NE(page, nullptr);
        page->openFileCameras(1, QPoint(-1, -1), recordingFolder(), QDateTime(), 1, QString(), QString());
        ASSERT_EQ(page->widgets().size(), 1);
        IDPWidget *tile = page->widgets().first();
        ASSERT_EQ(dynamic_cast<OPGLWidget *>(tile) != nullptr, openGL);
        page->selectWidget(tile);
        ASSERT_TRUE(waitFor([&] { return !tile->getBottomText(OCScreenBottomMenu::Resolution).isEmpty(); }, 20000))
            << "no picture reached the tile";
        auto *widget = dynamic_cast<NDWidget *>(tile);
        ASSERT_NE(widget, nullptr);
        // The tile slides into its cell; the page is measured against the
        // tile's size, so it is printed once it sits there.
        const OCCell *cell = page->layoutModel()->getCell(0, 0);
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(waitFor([&] { return tile->getTileGeometry() == QRect(cell->pos, cell->size); }, 10000))
            << "the tile did not settle in its cell";
        ASSERT_TRUE(widget->topBar() && widget->topBar()->isVisible());
        EXPECT_EQ(widget->borderWidth(), 6);  // selected: the border shows
        use(window, widget);
    }

    // Where the bars and border of a tile of `tileSize` with its title band
    // at `band` show in `image`, which holds the tile scaled on white paper.
    static void measure(const QImage &image, const QSize &tileSize, const QRect &band, PrintedTile &out)
    {
        // The tile is what is not white paper on the page.
        QRect tileOnPage;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    tileOnPage |= QRect(x, y, 1, 1);
        ASSERT_FALSE(tileOnPage.isEmpty());
        const double scale = double(tileOnPage.width()) / tileSize.width();
        EXPECT_NEAR(tileOnPage.height(), tileSize.height() * scale, 3);
        const auto onPage = [&](const QRect &inTile) {
            return QRect(tileOnPage.left() + int(inTile.left() * scale), tileOnPage.top() + int(inTile.top() * scale),
                         std::max(1, int(inTile.width() * scale)), std::max(1, int(inTile.height() * scale)));
        };
        // Inside the bands, clear of the border; the border's outermost
        // pixel columns over the middle of the tile.
        const int w = tileSize.width(), h = tileSize.height();
        out.titleBand = medianColour(image, onPage(band.adjusted(8, 3, -8, -3)));
        // The bottom band is drawn as high as the title band, at the tile's
        // foot (its widget may reach further for the hover controls).
        const QRect bottom(0, h - band.height(), w, band.height());
        out.bottomBand = medianColour(image, onPage(bottom.adjusted(8, 3, -8, -3)));
        out.leftBorder = medianColour(image, QRect(tileOnPage.left(), tileOnPage.top() + tileOnPage.height() / 3, 1,
                                                   tileOnPage.height() / 3));
        out.rightBorder = medianColour(image, QRect(tileOnPage.right(), tileOnPage.top() + tileOnPage.height() / 3,
                                                    1, tileOnPage.height() / 3));
        out.picture = medianColour(image, onPage(QRect(w / 4, h / 3, w / 2, h / 3)));
    }

    // Runs `trigger`, prints the page its preview shows into a PDF and reads
    // it back with pdftoppm as `name`.png (also under the screenshots).
    // `onPreview` looks at the preview first.
    void printThroughPreview(OPlayer &window, const std::function<void()> &trigger, const QString &name,
                             QImage &page, const std::function<void(QWidget *)> &onPreview = {})
    {
        bool printed = false;
        whenTopLevelShows("QPrintPreviewDialog",
                          [&](QWidget *w) {
                              auto *preview = w->findChild<QPrintPreviewWidget *>();
                              if (!preview || preview->pageCount() < 1)
                                  return false;
                              if (onPreview)
                                  onPreview(w);
                              preview->print();
                              printed = true;
                              static_cast<QDialog *>(w)->reject();
                              return true;
                          },
                          trigger);
        ASSERT_TRUE(printed);
        const QString pdf = window.lastPrintFile();
        ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();

        const QString prefix = m_dir.path() + QLatin1Char('/') + name;
        const testsupport::ProcessResult r = testsupport::runProcess(
            QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                                         QStringLiteral("-singlefile"), pdf, prefix});
        ASSERT_EQ(r.exitCode, 0) << r.standardError.constData();
        page = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots/stills");
        QDir().mkpath(shots);
        page.save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Prints the tile through the preview into a PDF and reads the page back,
    // with the size of the PDF's image (pdfimages).
    void printTile(bool openGL, QImage &pageImage, QSize &imageSize)
    {
        withPlayingTile(openGL, [&](OPlayer &window, NDWidget *) {
            ASSERT_NO_FATAL_FAILURE(printThroughPreview(
                window, [&] { window.slotChannelPrint(); },
                openGL ? QStringLiteral("printed_opengl_tile") : QStringLiteral("printed_painter_tile"), pageImage));
            ASSERT_NO_FATAL_FAILURE(imageSize = pdfImageSize(window.lastPrintFile()));
        });
    }

    // Width and height of the first image in a PDF, as pdfimages lists it.
    static QSize pdfImageSize(const QString &pdf)
    {
        const testsupport::ProcessResult list =
            testsupport::runProcess(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        EXPECT_EQ(list.exitCode, 0) << list.standardError.constData();
        const QStringList rows = QString::fromUtf8(list.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (rows.size() < 3)
            return QSize();
        const QStringList columns = rows[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return columns.size() >= 5 ? QSize(columns[3].toInt(), columns[4].toInt()) : QSize();
    }

    // The still the capture saves when no picture comes from the site: the
    // tile as it shows, a PNG in the capture folder.
    void snapshotTile(bool openGL, PrintedTile &out)
    {
        withPlayingTile(openGL, [&](OPlayer &window, NDWidget *widget) {
            ASSERT_TRUE(window.saveWidgetSnapshot(widget));
            const QStringList saved = QDir(g_configuration.capturepath).entryList({QStringLiteral("*.png")}, QDir::Files);
            ASSERT_EQ(saved.size(), 1);
            const QImage still =
                QImage(QDir(g_configuration.capturepath).filePath(saved.first())).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(still.size(), widget->size());
            const QString shots = testsupport::binaryDir() + QStringLiteral("/screenshots/stills");
            QDir().mkpath(shots);
            still.save(shots + (openGL ? QStringLiteral("/snapshot_opengl_tile.png")
                                       : QStringLiteral("/snapshot_painter_tile.png")));
            // On white paper, as a printed page, for the same measures.
            QImage paper(still.size() + QSize(2, 2), QImage::Format_RGB32);
            paper.fill(Qt::white);
            QPainter painter(&paper);
            painter.drawImage(1, 1, still);
            painter.end();
            measure(paper, widget->size(), widget->topBar()->geometry(), out);
        });
    }

    static void expectSameTile(const PrintedTile &painter, const PrintedTile &openGL)
    {
        const struct {
            const char *what;
            QColor painter, openGL;
        } parts[] = {
            {"title band", painter.titleBand, openGL.titleBand},
            {"bottom band", painter.bottomBand, openGL.bottomBand},
            {"left border", painter.leftBorder, openGL.leftBorder},
            {"right border", painter.rightBorder, openGL.rightBorder},
        };
        for (const auto &part : parts)
            EXPECT_LE(colourDistance(part.painter, part.openGL), 24)
                << part.what << ": painter " << part.painter.name().toStdString() << ", OpenGL "
                << part.openGL.name().toStdString();
        // The picture made it onto both (not black, not paper).
        for (const QColor &picture : {painter.picture, openGL.picture}) {
            EXPECT_GT(std::max({picture.red(), picture.green(), picture.blue()}), 40) << picture.name().toStdString();
            EXPECT_LT(std::min({picture.red(), picture.green(), picture.blue()}), 250) << picture.name().toStdString();
        }
    }

    QTemporaryDir m_dir;
    recgen::Manifest manifest;
};

} // namespace

// Either kind of tile prints the recording's picture at its own size
// (320x240), on the page with its own aspect, not the tile as it shows.
TEST_F(PrintedTiles, APainterAndAnOpenGLTilePrintTheRecordingsPictureAtItsSize)
{
    if (!testsupport::haveProgram(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
    for (const bool openGL : {false, true}) {
        SCOPED_TRACE(openGL ? "OpenGL tile" : "painter tile");
        QImage page;
        QSize image;
        ASSERT_NO_FATAL_FAILURE(printTile(openGL, page, image));
        EXPECT_EQ(image, QSize(320, 240));
        const QRect ink = pictureOnPage(page);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(double(ink.width()) / ink.height(), 320.0 / 240.0, 0.02);
        // The picture made it onto the page (not black, not paper).
        const QColor picture = medianColour(page, ink.adjusted(ink.width() / 4, ink.height() / 2, -ink.width() / 4, 0));
        EXPECT_GT(std::max({picture.red(), picture.green(), picture.blue()}), 40) << picture.name().toStdString();
        EXPECT_LT(std::min({picture.red(), picture.green(), picture.blue()}), 250) << picture.name().toStdString();
    }
}

// The capture's PNG fallback draws the tile the same way (seen failing: the
// OpenGL tile's title band came out black and its border missing).
TEST_F(PrintedTiles, AnOpenGLTileSnapshotHasTheSameBarsAndBorderAsAPainterTile)
{
    PrintedTile painter, openGL;
    ASSERT_NO_FATAL_FAILURE(snapshotTile(false, painter));
    ASSERT_NO_FATAL_FAILURE(snapshotTile(true, openGL));
    expectSameTile(painter, openGL);
}

// The print button sits in the row that shows while the pointer is on the
// tile, over a tile that shows its playback bar and its selection border
// then: the page holds the recording's picture with its stamp, none of
// those. Printed once so and once from a plain, unselected tile of the same
// paused picture, the pages agree where the controls and the border were.
// The preview wears the window's skin and opens over the window's middle.
TEST_F(PrintedTiles, APrintHoldsThePictureAndTextsWithoutControlsOrSelectionBorder)
{
    QFile sheetFile(QStringLiteral(OPLAYER_CSS_DIR "/style.css"));
    ASSERT_TRUE(sheetFile.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(sheetFile.readAll());
    static const QRegularExpression windowColour(
        QStringLiteral("QMainWindow, QDialog \\{\\s*background-color: (#[0-9a-f]{6})"));
    const QRegularExpressionMatch match = windowColour.match(sheet);
    ASSERT_TRUE(match.hasMatch());
    const int skinLightness = QColor(match.captured(1)).lightness();
    ASSERT_LT(skinLightness, 100) << "the default skin is a dark one";

    for (const bool openGL : {false, true}) {
        SCOPED_TRACE(openGL ? "OpenGL tile" : "painter tile");
        const QString kind = openGL ? QStringLiteral("opengl") : QStringLiteral("painter");
        withPlayingTile(openGL, [&](OPlayer &window, NDWidget *widget) {
            window.setStyleSheet(windowStyleSheet(sheet));
            // The real pointer away from the window: only the events sent
            // here hover the tile.
            QCursor::setPos(window.mapToGlobal(QPoint(window.width() + 200, window.height() + 100)));
            auto *page = qobject_cast<OCDisplayFrame *>(window.form()->twDisplay->currentWidget());
            ASSERT_NE(page, nullptr);
            page->pauseSelected();
            // Paused: the same picture for a while.
            int still = 0;
            QImage last = widget->picture(0);
            ASSERT_TRUE(waitFor(
                [&] {
                    QApplication::processEvents();
                    const QImage now = widget->picture(0);
                    still = now == last ? still + 1 : 0;
                    last = now;
                    return still >= 20;
                },
                20000))
                << "the picture did not stay put";

            // The pointer on the lower half brings the playback bar, the
            // row comes with it.
            QMouseEvent move(QEvent::MouseMove, QPointF(widget->width() / 2, widget->height() * 3 / 4),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &move);
            widget->topBar()->setButtonRowVisible(true);
            QApplication::processEvents();
            OCScreenMenuSub *playbackBar = widget->playbackBar();
            ASSERT_TRUE(playbackBar && playbackBar->isVisible());
            auto *printButton = widget->topBar()->findChild<QPushButton *>(QStringLiteral("pbMenuPrint"));
            ASSERT_TRUE(printButton && printButton->isVisible());
            auto *row = widget->topBar()->findChild<QWidget *>(QStringLiteral("wgButtonMenu"));
            ASSERT_TRUE(row && row->isVisible());
            const QRect controls[] = {QRect(row->mapTo(widget, QPoint(0, 0)), row->size()),
                                      playbackBar->geometry()};
            ASSERT_EQ(widget->borderWidth(), 6);

            QImage hovered;
            ASSERT_NO_FATAL_FAILURE(printThroughPreview(
                window, [&] { printButton->click(); }, QStringLiteral("printed_%1_tile_hovered").arg(kind), hovered,
                [&](QWidget *dialog) {
                    saveScreenshot(dialog, QStringLiteral("print_preview_%1").arg(kind), QStringLiteral("stills"));
                    auto *toolBar = dialog->findChild<QToolBar *>();
                    ASSERT_NE(toolBar, nullptr);
                    EXPECT_LE(qAbs(medianLightness(toolBar->grab().toImage()) - skinLightness), 60)
                        << "the preview's tool bar is not in the skin";
                    const QPoint off = dialog->frameGeometry().center() - window.frameGeometry().center();
                    EXPECT_LE(off.manhattanLength(), 16)
                        << "the preview is off the window's middle by " << off.x() << "," << off.y();
                }));

            // The same picture from a tile without hover and selection.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(widget, &leave);
            widget->setSelected(false);
            QApplication::processEvents();
            ASSERT_FALSE(playbackBar->isVisible());
            ASSERT_FALSE(widget->topBar()->isButtonRowBuilt());
            ASSERT_NE(widget->borderWidth(), 6);
            QImage plain;
            ASSERT_NO_FATAL_FAILURE(printThroughPreview(
                window, [&] { window.slotChannelPrint(); }, QStringLiteral("printed_%1_tile_plain").arg(kind),
                plain));

            const QRect tileOnPage = inkOnPage(hovered);
            ASSERT_FALSE(tileOnPage.isEmpty());
            ASSERT_EQ(inkOnPage(plain), tileOnPage);
            const double scale = double(tileOnPage.width()) / widget->width();
            const auto onPage = [&](const QRect &inTile) {
                return QRect(tileOnPage.left() + int(inTile.left() * scale),
                             tileOnPage.top() + int(inTile.top() * scale),
                             std::max(1, int(std::ceil(inTile.width() * scale))),
                             std::max(1, int(std::ceil(inTile.height() * scale))));
            };
            const int w = widget->width(), h = widget->height();
            const struct {
                const char *what;
                QRect inTile;
            } parts[] = {
                {"button row", controls[0]},
                {"playback bar", controls[1]},
                {"left border", QRect(0, 0, 6, h)},
                {"right border", QRect(w - 6, 0, 6, h)},
                {"top border", QRect(0, 0, w, 6)},
                {"bottom border", QRect(0, h - 6, w, 6)},
            };
            for (const auto &part : parts)
                EXPECT_LE(differingShare(hovered, plain, onPage(part.inTile)), 0.02)
                    << part.what << " is on the printed page";
            // And the page is the picture (many colours), not an empty one.
            EXPECT_GT(distinctColours(hovered.copy(tileOnPage)), 50);
        });
        if (HasFatalFailure())
            return;
    }
}

// A print while the tile plays holds the picture of the press, not the one
// the tile shows when the page is printed: the recording's picture at its
// own size (320x240 here, whatever the tile's size), whole, with the
// camera, date and time on a line above it, in a file named by the
// picture's time. The PDF's image is read back with pdfimages. Seen
// failing: the PDF held the tile's later picture, scaled up from the tile
// on screen; the camera's line was drawn over the picture's top left
// corner, over what the camera burns in there.
TEST_F(PrintedTiles, APrintWhilePlayingHoldsThePictureOfThePressAtTheRecordingsSize)
{
    if (!testsupport::haveProgram(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
    withPlayingTile(false, [&](OPlayer &window, NDWidget *widget) {
        int pressDate = 0, pressTime = 0, laterDate = 0, laterTime = 0;
        QImage atPress, later;
        QImage page;
        ASSERT_NO_FATAL_FAILURE(printThroughPreview(
            window,
            [&] {
                ASSERT_TRUE(widget->getFrameDateAndTime(pressDate, pressTime, 0));
                atPress = widget->picture(0);
                window.slotChannelPrint();
            },
            QStringLiteral("printed_while_playing"), page,
            [&](QWidget *dialog) {
                // The tile plays on behind the preview.
                EXPECT_TRUE(waitFor(
                    [&] {
                        widget->getFrameDateAndTime(laterDate, laterTime, 0);
                        return laterTime >= pressTime + 3;
                    },
                    20000))
                    << "the tile did not play on";
                later = widget->picture(0);
                saveScreenshot(dialog, QStringLiteral("print_preview_while_playing"), QStringLiteral("stills"));
            }));
        ASSERT_FALSE(atPress.isNull());
        ASSERT_FALSE(later.isNull());
        // Named by the picture of the press.
        const QString pdf = window.lastPrintFile();
        EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(QStringLiteral("%1_%2_ch01").arg(pressDate).arg(pressTime)))
            << pdf.toStdString() << " pressed at " << pressTime;

        // The page's image at the recording's size.
        const testsupport::ProcessResult list =
            testsupport::runProcess(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        ASSERT_EQ(list.exitCode, 0) << list.standardError.constData();
        const QStringList rows = QString::fromUtf8(list.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(rows.size(), 3) << list.standardOutput.constData();
        const QStringList columns = rows[2].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5);
        EXPECT_EQ(columns[3].toInt(), 320) << rows[2].toStdString();
        EXPECT_EQ(columns[4].toInt(), 240) << rows[2].toStdString();
        const QString prefix = m_dir.path() + QStringLiteral("/pressed");
        const testsupport::ProcessResult extract =
            testsupport::runProcess(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, prefix});
        ASSERT_EQ(extract.exitCode, 0) << extract.standardError.constData();
        const QImage printed = QImage(prefix + QStringLiteral("-000.png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(printed.size(), QSize(320, 240));
        printed.save(testsupport::binaryDir() + QStringLiteral("/screenshots/stills/printed_while_playing_image.png"));

        // The picture of the press, not the later one, each scaled to the
        // printed size: the lower half, and the upper half as closely, where
        // nothing may cover the camera's own picture.
        const auto distance = [&](const QImage &shown, const QRect &area) {
            const QImage scaled = shown.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_RGB32);
            return 1.0 - differingShare(printed, scaled, area);
        };
        const QRect below(0, 120, 320, 120), above(0, 0, 320, 120);
        const double pressMatch = distance(atPress, below), laterMatch = distance(later, below);
        EXPECT_GT(pressMatch, 0.9) << "the print is not the picture of the press";
        EXPECT_GT(pressMatch, laterMatch + 0.05) << "press " << pressMatch << ", later " << laterMatch;
        EXPECT_GT(distance(atPress, above), pressMatch - 0.02) << "something covers the picture's upper half";
        // The camera's line is on the page above the picture, clear of it.
        const QRect picture = pictureOnPage(page);
        ASSERT_FALSE(picture.isEmpty());
        QRect caption;
        for (int y = 0; y < picture.top(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (QColor(page.pixel(x, y)).lightness() < 100)
                    caption |= QRect(x, y, 1, 1);
        EXPECT_FALSE(caption.isEmpty()) << "no camera line above the picture";
        EXPECT_GT(caption.width(), caption.height() * 4) << "not a line of text";
        EXPECT_LT(caption.bottom(), picture.top());
    });
}

} // namespace print_tiles_test
