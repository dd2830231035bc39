#include "EditionPictures.h"

const char *const kDefaultCloseLogo = ":/ORVA/images/orva_logo_64.png";

namespace {

bool has(const QString &edition, const char *key)
{
    return edition.contains(QLatin1String(key), Qt::CaseSensitive);
}

// The splash and the login logo share one order of editions and differ only
// in the file name inside each edition's folder.
QString editionFolderPicture(const QString &edition, const char *fileName, const char *fallback)
{
    const char *folder = nullptr;
    if (has(edition, "pavix"))
        folder = "pavixton";
    else if (has(edition, "zv") && has(edition, "fel_s"))
        folder = "felo_s";
    else if (has(edition, "zv"))
        folder = "zv";
    else if (has(edition, "tamoro"))
        folder = "tamoro";
    else if (has(edition, "yul"))
        folder = "yul";
    if (!folder)
        return QString::fromLatin1(fallback);
    return QStringLiteral(":/ORVA/images/%1/%2")
        .arg(QLatin1String(folder), QLatin1String(fileName));
}

} // namespace

QString loginBackgroundPicture(const QString &edition)
{
    if (has(edition, "pavix") || has(edition, "zv") || has(edition, "tamoro") || has(edition, "yul"))
        return QStringLiteral(":/ORVA/images/splash_nologo.png");
    return QStringLiteral(":/ORVA/images/ORVA_splash_nologo.png");
}

QString splashPicture(const QString &edition)
{
    return editionFolderPicture(edition, "splash.png", ":/ORVA/images/ORVA_splash.png");
}

QString loginLogoPicture(const QString &edition)
{
    return editionFolderPicture(edition, "logo_text.png", ":/ORVA/images/orva_logo_text.png");
}

QString aboutLogoPicture(const QString &edition)
{
    if (has(edition, "zv") && has(edition, "fel_s"))
        return QStringLiteral(":/ORVA/images/felo_s/logo_text_white.png");
    if (has(edition, "zv"))
        return QStringLiteral(":/ORVA/images/zv/logo_text_white.png");
    if (has(edition, "tamoro"))
        return QStringLiteral(":/ORVA/images/tamoro/logo_text.png");
    if (has(edition, "yul"))
        return QStringLiteral(":/ORVA/images/yul/logo_text.png");
    if (has(edition, "pavix"))
        return QStringLiteral(":/ORVA/images/pavixton/logo_text.png");
    return QStringLiteral(":/ORVA/images/logo.png");
}

QString closeLogoPicture(const QString &edition)
{
    if (has(edition, "zv") && has(edition, "fel_s"))
        return QStringLiteral(":/ORVA/images/felo_s/felo_s_logo_64.png");
    if (has(edition, "zv"))
        return QStringLiteral(":/ORVA/images/zv/y8_logo_64.png");
    if (has(edition, "tamoro"))
        return QStringLiteral(":/ORVA/images/tamoro/TAMORO_icon_64.png");
    if (has(edition, "yul"))
        return QStringLiteral(":/ORVA/images/yul/yul_logo_64.png");
    return QString();
}
