#include "OverlayPictures.h"

#include "Configuration.h"

#include <QFile>
#include <QHash>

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
