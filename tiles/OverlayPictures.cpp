#include "OverlayPictures.h"

#include "Configuration.h"

#include <QFile>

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
    if (!QFile::exists(resourcePath))
        return QIcon();
    return QIcon(resourcePath);
}
