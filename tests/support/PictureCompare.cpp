/*
 * Decodes an elementary video stream with ffmpeg into raw RGBA frames and measures how close a
 * picture is to one of them. The stream and the decoded bytes pass through two scratch files in a
 * working directory, and the whole output is then read into memory, where frames are cut out by
 * offset. The testsupport functions wrap this for QImage callers: they supply a temporary
 * directory, convert pixel formats and clip the region before the pixel loop runs.
 */
#include "PictureCompare.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace picturecheck {

int ReferenceFrames::count() const
{
    // A 64x64 frame takes 16384 bytes, so 327680 bytes count as 20 frames; a partial frame at the
    // end is rounded away. A zero width or height gives 0 instead of a division by zero.
    const int bytes = size.width() * size.height() * 4;
    return bytes > 0 ? rgba.size() / bytes : 0;
}

QByteArray ReferenceFrames::frame(int index) const
{
    const int bytes = size.width() * size.height() * 4;
    return rgba.mid(index * bytes, bytes);
}

bool decodeScaled(const QByteArray &elementary, const QString &workDir, const QString &name, QSize size,
                  ReferenceFrames &out, QString *error, const QString &format)
{
    const QDir dir(workDir);
    const QString stream = dir.filePath(name + QLatin1Char('.') + format);
    const QString raw = dir.filePath(name + QStringLiteral(".rgba"));
    QFile file(stream);
    if (!file.open(QIODevice::WriteOnly) || file.write(elementary) != elementary.size()) {
        if (error)
            *error = QStringLiteral("cannot write ") + stream;
        return false;
    }
    // Closing flushes the buffered bytes to disk before ffmpeg opens the stream by name.
    file.close();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), format,
                  QStringLiteral("-i"), stream, QStringLiteral("-vf"),
                  QStringLiteral("scale=%1:%2:flags=bilinear").arg(size.width()).arg(size.height()),
                  QStringLiteral("-pix_fmt"), QStringLiteral("rgba"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                  raw});
    // The wait, at most two minutes, also returns false when ffmpeg could not be started.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return false;
    }
    QFile in(raw);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("no output from ffmpeg");
        return false;
    }
    // The size must be set before count() is called, which divides by it.
    out.size = size;
    out.rgba = in.readAll();
    if (out.count() == 0) {
        if (error)
            *error = QStringLiteral("ffmpeg decoded no picture");
        return false;
    }
    return true;
}

double psnr(const QImage &shot, const QByteArray &reference, int referenceWidth, const QRect &region)
{
    double sum = 0;
    qint64 n = 0;
    const auto *base = reinterpret_cast<const uchar *>(reference.constData());
    // QRect's bottom() and right() are the last row and column inside, hence <=. Nothing is
    // clipped here, so the region must lie within both pictures.
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const uchar *ref = base + size_t(y) * referenceWidth * 4;
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            const int d[3] = {qRed(p) - ref[4 * x], qGreen(p) - ref[4 * x + 1], qBlue(p) - ref[4 * x + 2]};
            for (int c : d)
                sum += c * c;
            n += 3;
        }
    }
    const double mse = n > 0 ? sum / double(n) : 0;
    // A difference of 1 in every channel gives an mse of 1 and about 48.1 dB. Zero error would
    // divide by zero, so it returns 99, as does an empty region.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace picturecheck

namespace testsupport {

QVector<QImage> decodeWithFfmpeg(const QByteArray &elementary, const QString &format, const QSize &size,
                                 QString *error)
{
    QVector<QImage> pictures;
    QTemporaryDir dir;
    picturecheck::ReferenceFrames frames;
    if (!dir.isValid()
        || !picturecheck::decodeScaled(elementary, dir.path(), QStringLiteral("stream"), size, frames, error, format))
        return pictures;
    for (int i = 0; i < frames.count(); ++i) {
        const QByteArray bytes = frames.frame(i);
        // This view borrows the memory of bytes; the conversion below to another format makes a
        // picture with its own pixels, which outlives the loop pass.
        const QImage view(reinterpret_cast<const uchar *>(bytes.constData()), size.width(), size.height(),
                          size.width() * 4, QImage::Format_RGBA8888);
        pictures.append(view.convertToFormat(QImage::Format_RGB32));
    }
    return pictures;
}

double psnr(const QImage &a, const QImage &b, const QRect &region)
{
    // The pixel loop does no bounds checks, so the region is cut to both images first.
    const QRect area = region & a.rect() & b.rect();
    if (area.isEmpty())
        return 0;
    const QImage ref = b.convertToFormat(QImage::Format_RGBA8888);
    // Rows of an RGBA image are width x 4 bytes, already 4-byte aligned.
    const QByteArray bytes(reinterpret_cast<const char *>(ref.constBits()), int(ref.sizeInBytes()));
    return picturecheck::psnr(a, bytes, ref.width(), area);
}

} // namespace testsupport
