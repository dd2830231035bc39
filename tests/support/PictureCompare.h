#pragma once
// Compares what the program shows with ffmpeg's decode of the same units:
// the decoded frames scaled (bilinear) to the painted size, and a PSNR over
// a region of the painted picture.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

namespace picturecheck {

// Every picture of an elementary stream as RGBA, in decode order.
struct ReferenceFrames {
    QSize size;
    QByteArray rgba;    // size.width() x size.height() x 4 bytes per frame
    int count() const;
    QByteArray frame(int index) const;
};

// Decodes the stream with ffmpeg (`format` as ffmpeg names the demuxer:
// "h264", "hevc"); `workDir` and `name` name its scratch files. False with
// *error when ffmpeg fails or gives nothing.
bool decodeScaled(const QByteArray &elementary, const QString &workDir, const QString &name, QSize size,
                  ReferenceFrames &out, QString *error, const QString &format = QStringLiteral("h264"));

// PSNR in dB of the RGB channels of `shot` against an RGBA frame of
// `referenceWidth` pixels a row, over `region` (the same coordinates in
// both); 99 for identical pixels.
double psnr(const QImage &shot, const QByteArray &reference, int referenceWidth, const QRect &region);

} // namespace picturecheck

namespace testsupport {

// The same decode, one picture per frame in stream order; empty, with
// `error` set, when ffmpeg fails.
QVector<QImage> decodeWithFfmpeg(const QByteArray &elementary, const QString &format, const QSize &size,
                                 QString *error = nullptr);

// PSNR of `a` against `b` over `region` clipped to both; 0 when nothing is left.
double psnr(const QImage &a, const QImage &b, const QRect &region);

} // namespace testsupport
