#include "PlaybackIcons.h"

namespace {
const QString kPlayNormal = QStringLiteral(":/ORVA/images/btn_play/bt_play_nor_32.png");
const QString kPauseNormal = QStringLiteral(":/ORVA/images/btn_play/bt_pause_nor_32.png");

QIcon iconSet(const QString &normal, const QString &selectedOff, const QString &activeOn,
              const QString &selectedOn)
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(normal, QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(selectedOff, QSize(), QIcon::Selected, QIcon::Off);
    icon.addFile(activeOn, QSize(), QIcon::Active, QIcon::On);
    icon.addFile(selectedOn, QSize(), QIcon::Selected, QIcon::On);
    return icon;
}
} // namespace

QString playButtonFolder(const QString &edition, int skin)
{
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral(":/ORVA/images/tamoro/btn_play/");
    if (edition.contains(QLatin1String("fel_s")))
        return QStringLiteral(":/ORVA/images/felo_s/btn_play/");
    if (skin == 2)
        return QStringLiteral(":/ORVA/images/gray/btn_play/");
    if (skin == 1 || skin == 3)
        return QStringLiteral(":/ORVA/images/light/btn_play/");
    return QStringLiteral(":/ORVA/images/btn_play/");
}

QIcon basePlayIcon()
{
    QIcon icon;
    icon.addFile(kPlayNormal, QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon basePauseIcon()
{
    QIcon icon;
    icon.addFile(kPauseNormal, QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon pauseIconSet(const QString &edition, int skin)
{
    const QString highlighted = playButtonFolder(edition, skin) + QStringLiteral("bt_pause_p_32.png");
    return iconSet(kPauseNormal, kPauseNormal, highlighted, highlighted);
}

QIcon playIconSet(const QString &edition, int skin)
{
    const QString folder = playButtonFolder(edition, skin);
    return iconSet(kPlayNormal, kPauseNormal, folder + QStringLiteral("bt_play_p_32.png"),
                   folder + QStringLiteral("bt_pause_p_32.png"));
}
