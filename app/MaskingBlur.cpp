/*
 * Blurs a rectangle of a picture with a running average that trails along each line of pixels. A
 * strength index gives a radius, the radius a weight, and maskingBlur runs blurLine with that
 * weight over the columns and rows in both directions. The passes work in place, each on the
 * result of the one before, so their order affects the picture.
 */
#include "MaskingBlur.h"

namespace {

constexpr int kLevelRadius[] = {17, 10, 6, 5, 3};
// Indexed by radius - 1; its 17 entries must agree with the upper bound tested in
// maskingBlurWeight.
constexpr int kWeightByRadius[] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};

// One line of pixels from `first`, `count` long, `step` pixels apart.
void blurLine(QRgb *first, int count, int step, int weight, int firstByte, int lastByte)
{
    if (count < 2)
        return;
    int acc[4] = {0, 0, 0, 0};
    // Starting from the first pixel's own value leaves that pixel as it is and keeps the line from
    // fading in from black.
    for (int c = firstByte; c <= lastByte; ++c)
        acc[c] = int((*first >> (8 * c)) & 0xFF) * 16;
    QRgb *p = first;
    for (int i = 1; i < count; ++i) {
        p += step;
        QRgb value = *p;
        for (int c = firstByte; c <= lastByte; ++c) {
            const int byte = int((value >> (8 * c)) & 0xFF);
            // Moves the average weight/16 of the way to the new byte: from 100 (1600) towards 200
            // (3200) with weight 8 it gains 800, and 2400 >> 4 writes 150.
            acc[c] += ((byte * 16 - acc[c]) * weight) / 16;
            value = (value & ~(QRgb(0xFF) << (8 * c))) | (QRgb(quint32(acc[c] >> 4) & 0xFF) << (8 * c));
        }
        *p = value;
    }
}

} // namespace

int maskingBlurRadius(int levelIndex)
{
    if (levelIndex < 0 || levelIndex >= int(sizeof kLevelRadius / sizeof kLevelRadius[0]))
        return -1;
    return kLevelRadius[levelIndex];
}

int maskingBlurWeight(int radius)
{
    // Weight 16 makes the average equal to each new byte, so nothing changes.
    if (radius < 1)
        return 16;
    if (radius > 17)
        return 1;
    return kWeightByRadius[radius - 1];
}

QImage maskingBlur(const QImage &source, const QRect &rect, int radius, bool alphaOnly)
{
    QImage result = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect area = rect.normalized().intersected(result.rect());
    if (area.isEmpty())
        return result;
    const int weight = maskingBlurWeight(radius);
    // Bytes of a pixel by their shift; alpha is the top byte of a QRgb.
    const int firstByte = alphaOnly ? 3 : 0;
    const int lastByte = 3;
    // Counted in pixels, not bytes, because blurLine steps a QRgb pointer; rows may be longer than
    // the picture is wide.
    const int stride = result.bytesPerLine() / int(sizeof(QRgb));
    auto *bits = reinterpret_cast<QRgb *>(result.bits());
    const int w = area.width();
    const int h = area.height();
    auto at = [&](int x, int y) { return bits + qptrdiff(y) * stride + x; };

    for (int x = area.left(); x <= area.right(); ++x)
        blurLine(at(x, area.top()), h, stride, weight, firstByte, lastByte);
    for (int y = area.top(); y <= area.bottom(); ++y)
        blurLine(at(area.left(), y), w, 1, weight, firstByte, lastByte);
    // Running back from the far edge with a negative step offsets the one-sided trail of the first
    // two passes.
    for (int x = area.left(); x <= area.right(); ++x)
        blurLine(at(x, area.bottom()), h, -stride, weight, firstByte, lastByte);
    for (int y = area.top(); y <= area.bottom(); ++y)
        blurLine(at(area.right(), y), w, -1, weight, firstByte, lastByte);
    return result;
}
