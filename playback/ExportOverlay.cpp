/*
 * Composes the stamp text, fits it to the picture size and paints it into RGBA or YUV 4:2:0
 * pictures. Both drawing functions take their placement from exportStampLayout and their strokes
 * from paintOverlay, so the stamp looks alike in either format. RGBA is painted directly; for YUV
 * the text goes onto a small transparent layer first, which is then converted and blended by hand.
 */
#include "ExportOverlay.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Text needs the GUI application's font database.
bool canDrawText()
{
    // The cast gives null both without an application object and with a plain QCoreApplication.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QFont overlayFont()
{
    return QFont("Tahoma", 20);
}

constexpr int kSmallestPoints = 6;

// Measured as painted: on an image, at its resolution.
QFontMetrics imageMetrics(const QFont &font)
{
    // Only the image's resolution matters here, so one pixel is enough and is kept for all calls.
    static const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    return QFontMetrics(font, &device);
}

// Every line and its shadow one pixel lower right.
QRect linesBounds(const QFontMetrics &metrics, const QStringList &lines, QPoint origin, int step)
{
    // Starts as a null rectangle, which adds nothing when the first line is united with it.
    QRect bounds;
    for (int i = 0; i < lines.size(); ++i) {
        // boundingRect is relative to the baseline start, so moving it by the line's baseline
        // gives picture coordinates.
        const QRect glyphs = metrics.boundingRect(lines[i]).translated(origin + QPoint(0, i * step));
        bounds |= glyphs.united(glyphs.translated(1, 1));
        // The advance too: a glyph's ink may end before its pen does.
        bounds |= QRect(origin.x(), origin.y() + i * step - metrics.ascent(),
                        metrics.horizontalAdvance(lines[i]) + 1, metrics.height());
    }
    return bounds;
}

// The shadow, then the text of every line.
void paintOverlay(QPainter &painter, const ExportStampLayout &layout, const QPoint &origin)
{
    // origin is the picture point at the painter's (0, 0): zero when painting the whole picture,
    // the layer's corner when painting a layer.
    painter.setFont(layout.font);
    const auto draw = [&](int offset) {
        for (int i = 0; i < layout.lines.size(); ++i)
            painter.drawText(layout.origin + QPoint(offset, offset + i * layout.lineStep) - origin, layout.lines[i]);
    };
    painter.setPen(QColor(0, 0, 0, 200));
    draw(1);
    painter.setPen(QColor(255, 255, 0, 200));
    draw(0);
}

} // namespace

// Date and time are cut apart as decimal digits: 20240305 and 90807 give "2024-03-05 09:08:07",
// the padding restoring the hour's lost zero. exportStampLayout looks for the " (" written here,
// so the two must change together.
std::string exportOverlayText(const std::string &channelName, int date, int time)
{
    const QString stamp = QString("%1-%2-%3 %4:%5:%6")
                              .arg(date / 10000, 2, 10, QChar('0'))
                              .arg(date / 100 % 100, 2, 10, QChar('0'))
                              .arg(date % 100, 2, 10, QChar('0'))
                              .arg(time / 10000, 2, 10, QChar('0'))
                              .arg(time / 100 % 100, 2, 10, QChar('0'))
                              .arg(time % 100, 2, 10, QChar('0'));
    // Both values go in with one arg call, so a "%2" inside a channel name stays plain text.
    return QString("%1 (%2)").arg(QString::fromStdString(channelName), stamp).toStdString();
}

// Camera "Door" and channel "[CH:2]" give "Door [CH:2]"; camera "Gate" and channel "Gate [CH:1]"
// give the channel name back as it came, untrimmed.
std::string exportStampName(const std::string &channelName, const std::string &cameraName)
{
    const QString channel = QString::fromStdString(channelName).trimmed();
    const QString camera = QString::fromStdString(cameraName).trimmed();
    if (camera.isEmpty() || channel.startsWith(camera))
        return channelName;
    return QString("%1 %2").arg(camera, channel).trimmed().toStdString();
}

// Tries the standard place first, then ever smaller fonts near the corner, and last a shortened
// name. An empty picture or text returns early with lineStep 0 and null bounds.
ExportStampLayout exportStampLayout(const QString &text, int width, int height)
{
    ExportStampLayout layout;
    layout.font = overlayFont();
    layout.lines = QStringList{text};
    layout.origin = QPoint(100, 100);
    if (width <= 0 || height <= 0 || text.isEmpty())
        return layout;
    const QRect picture(0, 0, width, height);
    {
        const QFontMetrics metrics = imageMetrics(layout.font);
        layout.lineStep = metrics.lineSpacing();
        layout.bounds = linesBounds(metrics, layout.lines, layout.origin, layout.lineStep);
        if (picture.contains(layout.bounds))
            return layout;
    }
    // Nearer the corner, then smaller and on two lines: the name, then the
    // date and time.
    const int margin = qBound(2, qMin(width, height) / 24, 100);
    // The last " (" is taken, so a name with parentheses of its own stays whole. With split + 1
    // the second line drops the space but keeps its bracket.
    const int split = text.lastIndexOf(QLatin1String(" ("));
    const QStringList twoLines = split > 0 ? QStringList{text.left(split), text.mid(split + 1)} : QStringList();
    // Starts again at the full size, as the smaller margin alone may be enough. The first fit
    // wins, so sizes must run downwards.
    for (int points = layout.font.pointSize(); points >= kSmallestPoints; --points) {
        QFont font = overlayFont();
        font.setPointSize(points);
        const QFontMetrics metrics = imageMetrics(font);
        // One line is preferred at equal size, but two lines at 20 points win over one line at 19.
        for (const QStringList &lines : {QStringList{text}, twoLines}) {
            if (lines.isEmpty())
                continue;
            const QPoint origin(margin, margin + metrics.ascent());
            const QRect bounds = linesBounds(metrics, lines, origin, metrics.lineSpacing());
            if (!picture.contains(bounds))
                continue;
            layout.font = font;
            layout.lines = lines;
            layout.origin = origin;
            layout.lineStep = metrics.lineSpacing();
            layout.bounds = bounds;
            return layout;
        }
    }
    // A name too long for the picture: it is shortened, the time never.
    QFont font = overlayFont();
    font.setPointSize(kSmallestPoints);
    const QFontMetrics metrics = imageMetrics(font);
    layout.font = font;
    layout.lineStep = metrics.lineSpacing();
    layout.origin = QPoint(qMin(margin, 2), qMin(margin, 2) + metrics.ascent());
    const QString when = split > 0 ? text.mid(split + 1) : text;
    const QString name = split > 0 ? text.left(split) : QString();
    // Keeps two pixels free at the right, which leaves space for the shadow: a width of 352 with
    // the text starting at 2 gives 348.
    const int room = width - layout.origin.x() - 2;
    layout.lines = name.isEmpty() ? QStringList{when}
                                  : QStringList{metrics.elidedText(name, Qt::ElideRight, room), when};
    // These bounds may reach past a very small picture; drawExportOverlayYuv clips them before
    // use.
    layout.bounds = linesBounds(metrics, layout.lines, layout.origin, layout.lineStep);
    return layout;
}

void drawExportOverlay(uint8_t *rgba, int width, int height, const std::string &channelName, int date, int time)
{
    if (rgba == nullptr || width <= 0 || height <= 0 || !canDrawText())
        return;
    // The image wraps the caller's buffer without copying it, so painting changes that buffer
    // directly. It is declared before the painter and so outlives it.
    QImage picture(rgba, width, height, width * 4, QImage::Format_RGBA8888);
    QPainter painter(&picture);
    const QString text = QString::fromStdString(exportOverlayText(channelName, date, time));
    paintOverlay(painter, exportStampLayout(text, width, height), QPoint(0, 0));
}

void drawExportOverlayYuv(AVFrame *picture, const std::string &text)
{
    if (picture == nullptr || picture->format != AV_PIX_FMT_YUV420P || picture->width <= 0 || picture->height <= 0
        || !canDrawText())
        return;
    const ExportStampLayout layout = exportStampLayout(QString::fromStdString(text), picture->width, picture->height);
    // Only the text's rectangle (both draws, a pixel of antialiasing around)
    // is painted and blended; even corners keep the chroma blocks whole.
    QRect area = layout.bounds.adjusted(-2, -2, 2, 2);
    // An odd last column or row is left unpainted, because the blending below works on whole 2x2
    // blocks.
    area = area.intersected(QRect(0, 0, picture->width & ~1, picture->height & ~1));
    if (area.isEmpty())
        return;
    // The start is rounded down and the end up to even numbers, the end being exclusive. An area
    // from 101 to 251 becomes 100 to 252.
    const int left = area.left() & ~1;
    const int top = area.top() & ~1;
    const int right = std::min(picture->width & ~1, (area.right() + 2) & ~1);
    const int bottom = std::min(picture->height & ~1, (area.bottom() + 2) & ~1);
    if (right <= left || bottom <= top)
        return;
    QImage layer(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and whatever is not transparent would be blended into the
    // picture.
    layer.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the layer's pixels are read.
        QPainter painter(&layer);
        paintOverlay(painter, layout, QPoint(left, top));
    }
    // Premultiplied colour over the picture, BT.601 limited range as the
    // decoders and the encoder use: out = in * (1 - a) + colour.
    auto blend = [](int value, int alpha, int colour) {
        // Adding 127 rounds the division by 255 to nearest; the clamp catches results that
        // rounding or the conversion pushes out of a byte.
        return static_cast<uint8_t>(std::clamp((value * (255 - alpha) + 127) / 255 + colour, 0, 255));
    };
    // The layer's height and width are even, so row y + 1 and column x + 1 exist.
    for (int y = 0; y < layer.height(); y += 2) {
        const QRgb *rows[2] = {reinterpret_cast<const QRgb *>(layer.constScanLine(y)),
                               reinterpret_cast<const QRgb *>(layer.constScanLine(y + 1))};
        uint8_t *lumaRows[2] = {picture->data[0] + ptrdiff_t(top + y) * picture->linesize[0] + left,
                                picture->data[0] + ptrdiff_t(top + y + 1) * picture->linesize[0] + left};
        // One chroma row serves two luma rows; top and y are both even, so the halving is exact.
        uint8_t *cb = picture->data[1] + ptrdiff_t((top + y) / 2) * picture->linesize[1] + left / 2;
        uint8_t *cr = picture->data[2] + ptrdiff_t((top + y) / 2) * picture->linesize[2] + left / 2;
        for (int x = 0; x < layer.width(); x += 2) {
            int sumA = 0, sumR = 0, sumG = 0, sumB = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb p = rows[dy][x + dx];
                    const int a = qAlpha(p), r = qRed(p), g = qGreen(p), b = qBlue(p);
                    sumA += a;
                    sumR += r;
                    sumG += g;
                    sumB += b;
                    // Skips only the luma write; a transparent pixel still counts in the block's
                    // average, with zeros.
                    if (a == 0)
                        continue;
                    // The offset of 16 is scaled by alpha because the colour already is. Yellow at
                    // alpha 200 is stored as (200, 200, 0) and gives 152 + 13 = 165; over black at
                    // 16, blend adds 3 and writes 168.
                    const int luma = ((66 * r + 129 * g + 25 * b + 128) >> 8) + (16 * a + 127) / 255;
                    lumaRows[dy][x + dx] = blend(lumaRows[dy][x + dx], a, luma);
                }
            }
            if (sumA == 0)
                continue;
            // Alpha is averaged along with the colour, so one text pixel of alpha 200 in an
            // otherwise clear block tints the shared chroma with alpha 50.
            const int a = (sumA + 2) / 4, r = (sumR + 2) / 4, g = (sumG + 2) / 4, b = (sumB + 2) / 4;
            // The neutral value 128 is scaled by alpha like the luma offset. A block wholly of
            // that yellow gives -87 + 100 = 13, and over a grey picture's 128 blend writes 28 + 13
            // = 41.
            const int u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + (128 * a + 127) / 255;
            const int v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + (128 * a + 127) / 255;
            cb[x / 2] = blend(cb[x / 2], a, u);
            cr[x / 2] = blend(cr[x / 2], a, v);
        }
    }
}
