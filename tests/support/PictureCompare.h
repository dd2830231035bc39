#pragma once
// Compares what a tile painted with ffmpeg's decode of the same stream,
// scaled to the painted size: the decoded frames as RGBA and a PSNR over a
// region of the painted picture.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace picturecheck {

// Every picture of an elementary stream, decoded by ffmpeg and scaled
// (bilinear) to one size, in decode order.
struct ReferenceFrames {
    QSize size;
    QByteArray rgba;    // size.width() x size.height() x 4 bytes per frame
    int count() const;
    QByteArray frame(int index) const;
};

// Writes the stream into `workDir` under `name` and decodes it with ffmpeg
// (`format` as ffmpeg names the demuxer: "h264", "hevc"). False with
// *error when ffmpeg fails or gives nothing.
bool decodeScaled(const QByteArray &elementary, const QString &workDir, const QString &name, QSize size,
                  ReferenceFrames &out, QString *error, const QString &format = QStringLiteral("h264"));

// PSNR in dB of the RGB channels of `shot` against an RGBA frame of
// `referenceWidth` pixels a row, over `region` (the same coordinates in
// both); 99 for identical pixels.
double psnr(const QImage &shot, const QByteArray &reference, int referenceWidth, const QRect &region);

} // namespace picturecheck
