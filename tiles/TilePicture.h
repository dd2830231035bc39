#pragma once
// The painter tiles' own picture format, and the one conversion into it from
// the RGBA rows the sites decode to.
//
// Any thread.

#include <QImage>

namespace tilepicture {

// The raster engine's own 32-bit format, opaque: painted without conversion.
constexpr QImage::Format kFormat = QImage::Format_RGB32;

// `width` x `height` RGBA rows (top row first, no padding) in kFormat; a null
// image for a null or empty picture.
QImage fromRgba(const uchar *rgba, int width, int height);

// The same into `image`, reusing its buffer when it has the size and format
// and no other holder.
void copyRgba(QImage &image, const uchar *rgba, int width, int height);

} // namespace tilepicture
