#include "OverlayPictures.h"

#include "Configuration.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QString overlayPicturePath(const QString &relative, bool doubleSize)
{
    const QString edition = g_configuration.editionString();
    QString folder;
    if (edition.contains(QLatin1String("tamoro")))
        folder = QStringLiteral(":/ORVA/images/tamoro/");
    else if (edition.contains(QLatin1String("fel_s")))
        folder = QStringLiteral(":/ORVA/images/felo_s/");
    else if (g_configuration.skin == 2)
        folder = QStringLiteral(":/ORVA/images/gray/");
    else if (g_configuration.skin == 1 || g_configuration.skin == 3)
        folder = QStringLiteral(":/ORVA/images/light/");
    else if (doubleSize && g_configuration.iconsize == 1) {
        QString name = relative;
        if (name.endsWith(QLatin1String(".png")))
            name.insert(name.size() - 4, QLatin1String("_2x"));
        return QStringLiteral(":/ORVA/images_2x/") + name;
    } else
        folder = QStringLiteral(":/ORVA/images/");
    return folder + relative;
}

QIcon overlayIcon(const QString &resourcePath)
{
    // Every tile's bars show the same few pictures: each is read and decoded
    // once and then shared (QIcon is implicitly shared), or opening 64 tiles
    // spends most of its time decoding the same PNGs again. Widgets, and so
    // this cache, live on the GUI thread only.
    static QHash<QString, QIcon> loaded;
    const auto found = loaded.constFind(resourcePath);
    if (found != loaded.constEnd())
        return found.value();
    const QIcon icon = QFile::exists(resourcePath) ? QIcon(resourcePath) : QIcon();
    loaded.insert(resourcePath, icon);
    return icon;
}

QIcon overlayIconWithText(const QString &resourcePath, const QString &text)
{
    static QHash<QString, QIcon> made;
    const QString key = resourcePath + QLatin1Char('\n') + text;
    const auto found = made.constFind(key);
    if (found != made.constEnd())
        return found.value();
    const QIcon base = overlayIcon(resourcePath);
    if (base.isNull() || text.isEmpty())
        return base;
    QImage image = QImage(resourcePath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return base;
    // The ink: the most frequent fully opaque colour (the rim is not).
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) == 255)
                ++counts[px];
        }
    QRgb ink = qRgb(0xe6, 0xe9, 0xed);
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ink = it.key();
        }
    // The band under the raised arrows, as the pictures leave it.
    const QRectF band(image.width() * 0.18, image.height() * 0.64, image.width() * 0.64, image.height() * 0.29);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(1, int(band.height())));
    for (int i = 0; i < 60; ++i) {
        const QRectF r = QFontMetricsF(font).tightBoundingRect(text);
        if (r.width() <= band.width() && r.height() <= band.height())
            break;
        font.setPixelSize(qMax(1, int(font.pixelSize() * 0.93)));
    }
    const QRectF inkBox = QFontMetricsF(font).tightBoundingRect(text);
    const QPointF origin(band.center().x() - inkBox.center().x(), band.center().y() - inkBox.center().y());
    QPainterPath path;
    path.addText(origin, font, text);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Edged like the generated glyphs, so that it reads on a light picture too.
    p.strokePath(path, QPen(QColor(0x10, 0x14, 0x1a, 230), qMax(1.0, image.width() / 32.0), Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, QColor::fromRgb(ink));
    p.end();
    const QIcon icon(QPixmap::fromImage(image));
    made.insert(key, icon);
    return icon;
}
