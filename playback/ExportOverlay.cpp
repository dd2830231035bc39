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
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QFont overlayFont()
{
    return QFont("Tahoma", 20);
}

// The shadow, then the text, with the baseline's start at (100, 100) of the
// picture; origin is the picture's point the painter's (0, 0) stands for.
void paintOverlay(QPainter &painter, const QString &text, const QPoint &origin)
{
    painter.setFont(overlayFont());
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(101 - origin.x(), 101 - origin.y(), text);
    painter.setPen(QColor(255, 255, 0, 200));
    painter.drawText(100 - origin.x(), 100 - origin.y(), text);
}

} // namespace

std::string exportOverlayText(const std::string &channelName, int date, int time)
{
    const QString stamp = QString("%1-%2-%3 %4:%5:%6")
                              .arg(date / 10000, 2, 10, QChar('0'))
                              .arg(date / 100 % 100, 2, 10, QChar('0'))
                              .arg(date % 100, 2, 10, QChar('0'))
                              .arg(time / 10000, 2, 10, QChar('0'))
                              .arg(time / 100 % 100, 2, 10, QChar('0'))
                              .arg(time % 100, 2, 10, QChar('0'));
    return QString("%1 (%2)").arg(QString::fromStdString(channelName), stamp).toStdString();
}

void drawExportOverlay(uint8_t *rgba, int width, int height, const std::string &channelName, int date, int time)
{
    if (rgba == nullptr || width <= 0 || height <= 0 || !canDrawText())
        return;
    QImage picture(rgba, width, height, width * 4, QImage::Format_RGBA8888);
    QPainter painter(&picture);
    paintOverlay(painter, QString::fromStdString(exportOverlayText(channelName, date, time)), QPoint(0, 0));
}

void drawExportOverlayYuv(AVFrame *picture, const std::string &text)
{
    if (picture == nullptr || picture->format != AV_PIX_FMT_YUV420P || picture->width <= 0 || picture->height <= 0
        || !canDrawText())
        return;
    const QString line = QString::fromStdString(text);
    // Only the text's rectangle (both draws, a pixel of antialiasing around)
    // is painted and blended; even corners keep the chroma blocks whole.
    const QRect glyphs = QFontMetrics(overlayFont()).boundingRect(line);
    QRect area = glyphs.translated(100, 100).united(glyphs.translated(101, 101)).adjusted(-2, -2, 2, 2);
    area = area.intersected(QRect(0, 0, picture->width & ~1, picture->height & ~1));
    if (area.isEmpty())
        return;
    const int left = area.left() & ~1;
    const int top = area.top() & ~1;
    const int right = std::min(picture->width & ~1, (area.right() + 2) & ~1);
    const int bottom = std::min(picture->height & ~1, (area.bottom() + 2) & ~1);
    if (right <= left || bottom <= top)
        return;
    QImage layer(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        paintOverlay(painter, line, QPoint(left, top));
    }
    // Premultiplied colour over the picture, BT.601 limited range as the
    // decoders and the encoder use: out = in * (1 - a) + colour.
    auto blend = [](int value, int alpha, int colour) {
        return static_cast<uint8_t>(std::clamp((value * (255 - alpha) + 127) / 255 + colour, 0, 255));
    };
    for (int y = 0; y < layer.height(); y += 2) {
        const QRgb *rows[2] = {reinterpret_cast<const QRgb *>(layer.constScanLine(y)),
                               reinterpret_cast<const QRgb *>(layer.constScanLine(y + 1))};
        uint8_t *lumaRows[2] = {picture->data[0] + ptrdiff_t(top + y) * picture->linesize[0] + left,
                                picture->data[0] + ptrdiff_t(top + y + 1) * picture->linesize[0] + left};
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
                    if (a == 0)
                        continue;
                    const int luma = ((66 * r + 129 * g + 25 * b + 128) >> 8) + (16 * a + 127) / 255;
                    lumaRows[dy][x + dx] = blend(lumaRows[dy][x + dx], a, luma);
                }
            }
            if (sumA == 0)
                continue;
            const int a = (sumA + 2) / 4, r = (sumR + 2) / 4, g = (sumG + 2) / 4, b = (sumB + 2) / 4;
            const int u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + (128 * a + 127) / 255;
            const int v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + (128 * a + 127) / 255;
            cb[x / 2] = blend(cb[x / 2], a, u);
            cr[x / 2] = blend(cr[x / 2], a, v);
        }
    }
}
