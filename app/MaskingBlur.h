#pragma once
// The exponential blur of the capture masking dialog: four passes over a
// rectangle (down the columns, along the rows, up the columns, back along
// the rows), each running one accumulator per byte in 1/16 steps.

#include <QImage>
#include <QRect>

// Blur radius of the strength list's entries ("100%" ... "10%"); -1 for an
// index outside the list.
int maskingBlurRadius(int levelIndex);

// Weight the blur takes from a radius: 16 leaves the picture unchanged,
// lower weights blur more.
int maskingBlurWeight(int radius);

// A copy of `source` as premultiplied ARGB with `rect` (clipped to the
// picture) blurred by the weight of `radius`; only the alpha byte when
// `alphaOnly`.
QImage maskingBlur(const QImage &source, const QRect &rect, int radius, bool alphaOnly);
