#include "PictureCompare.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace testsupport {

QVector<QImage> decodeWithFfmpeg(const QByteArray &elementary, const QString &format, const QSize &size,
                                 QString *error)
{
    QVector<QImage> pictures;
    QTemporaryDir dir;
    const QString raw = dir.path() + QStringLiteral("/out.rgba");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), format,
                  QStringLiteral("-i"), QStringLiteral("pipe:0"), QStringLiteral("-vf"),
                  QStringLiteral("scale=%1:%2:flags=bilinear").arg(size.width()).arg(size.height()),
                  QStringLiteral("-pix_fmt"), QStringLiteral("rgba"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), raw});
    if (!ffmpeg.waitForStarted()) {
        if (error)
            *error = QStringLiteral("ffmpeg does not start");
        return pictures;
    }
    ffmpeg.write(elementary);
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return pictures;
    }
    QFile in(raw);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("ffmpeg wrote no pictures");
        return pictures;
    }
    const QByteArray all = in.readAll();
    const int frameBytes = size.width() * size.height() * 4;
    for (int at = 0; frameBytes > 0 && at + frameBytes <= all.size(); at += frameBytes) {
        const QImage view(reinterpret_cast<const uchar *>(all.constData()) + at, size.width(), size.height(),
                          size.width() * 4, QImage::Format_RGBA8888);
        pictures.append(view.convertToFormat(QImage::Format_RGB32));
    }
    return pictures;
}

double psnr(const QImage &a, const QImage &b, const QRect &region)
{
    const QRect area = region & a.rect() & b.rect();
    if (area.isEmpty())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    qint64 n = 0;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = area.left(); col <= area.right(); ++col) {
            const int d[3] = {qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                              qBlue(p[col]) - qBlue(q[col])};
            for (int c : d)
                sum += c * c;
            n += 3;
        }
    }
    const double mse = sum / double(n);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace testsupport
