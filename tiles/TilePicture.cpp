#include "TilePicture.h"

#include <QtEndian>

#include <cstring>

namespace tilepicture {

namespace {

void convertRows(QImage &image, const uchar *rgba, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const uchar *in = rgba + size_t(y) * size_t(width) * 4;
        auto *out = reinterpret_cast<quint32 *>(image.scanLine(y));
        // Whole pixels as little-endian words (R in the low byte): the
        // compiler turns the shifts into vector code, byte picks it does not.
        for (int x = 0; x < width; ++x) {
            const quint32 v = qFromLittleEndian<quint32>(in + size_t(x) * 4);
            out[x] = 0xff000000u | ((v & 0xffu) << 16) | (v & 0xff00u) | ((v >> 16) & 0xffu);
        }
    }
}

} // namespace

QImage fromRgba(const uchar *rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, kFormat);
    if (image.isNull())
        return image;
    convertRows(image, rgba, width, height);
    return image;
}

void copyRgba(QImage &image, const uchar *rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0)
        return;
    // A buffer shared with a picture kept elsewhere (a tick's, a still's) is
    // not written over: scanLine would copy it first only to overwrite it.
    if (image.width() != width || image.height() != height || image.format() != kFormat || !image.isDetached())
        image = QImage(width, height, kFormat);
    if (image.isNull())
        return;
    convertRows(image, rgba, width, height);
}

} // namespace tilepicture
