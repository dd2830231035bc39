#pragma once
// Comparing what the program shows with ffmpeg's decode of the same units.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

namespace testsupport {

// Decodes an elementary stream (`format` as ffmpeg names it: "h264",
// "hevc") with ffmpeg, scaled bilinearly to `size`, one picture per frame in
// stream order. Empty, with `error` set, when ffmpeg fails.
QVector<QImage> decodeWithFfmpeg(const QByteArray &elementary, const QString &format, const QSize &size,
                                 QString *error = nullptr);

// Peak signal-to-noise ratio in dB of the red, green and blue channels of
// `a` against `b` over `region` (the same coordinates in both); 99 when
// they are equal there.
double psnr(const QImage &a, const QImage &b, const QRect &region);

} // namespace testsupport
