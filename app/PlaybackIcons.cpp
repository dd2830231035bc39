/*
 * Builds the icons of the playback controls from PNG resources chosen by skin and edition. Two
 * folder functions do the choosing: the plain one looks at the skin alone, the highlighted one
 * tests the edition first. The icon builders join a folder to a fixed file name and register the
 * result under QIcon modes and states. Nothing is kept between calls, so a change of skin shows
 * only after the icons are built and set again.
 */
#include "PlaybackIcons.h"

#include <QPushButton>

namespace {
QString playNormal(int skin)
{
    return playbackNormalFolder(skin) + QStringLiteral("bt_play_nor_32.png");
}

QString pauseNormal(int skin)
{
    return playbackNormalFolder(skin) + QStringLiteral("bt_pause_nor_32.png");
}

// Normal/Off gets no entry of its own, so QIcon falls back to one of the others for it.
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

// The edition match is a case-sensitive substring test and beats the skin: an edition containing
// "tamoro" with skin 2 gives the tamoro folder, not gray.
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

// Skin 3 gets the default folder here but the light one in playButtonFolder, so its plain and
// highlighted pictures come from different folders.
QString playbackNormalFolder(int skin)
{
    return skin == 1 ? QStringLiteral(":/ORVA/images/light/btn_play/") : QStringLiteral(":/ORVA/images/btn_play/");
}

void setPlaybackBarIcons(QPushButton *const (&buttons)[6], int skin)
{
    // Entry i belongs to buttons[i], so both orders must change together; null buttons are
    // skipped.
    static const char *const names[6] = {"bt_backplay_nor_32.png", "bt_nextplay_nor_32.png",
                                         "bt_rewind_nor_32.png",   "bt_backframe_nor_32.png",
                                         "bt_forwordframe_nor_32.png", "bt_fast_nor_32.png"};
    const QString folder = playbackNormalFolder(skin);
    for (int i = 0; i < 6; ++i)
        if (buttons[i])
            buttons[i]->setIcon(QIcon(folder + QLatin1String(names[i])));
}

QIcon basePlayIcon(int skin)
{
    QIcon icon;
    icon.addFile(playNormal(skin), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon basePauseIcon(int skin)
{
    QIcon icon;
    icon.addFile(pauseNormal(skin), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon pauseIconSet(const QString &edition, int skin)
{
    const QString highlighted = playButtonFolder(edition, skin) + QStringLiteral("bt_pause_p_32.png");
    return iconSet(pauseNormal(skin), pauseNormal(skin), highlighted, highlighted);
}

QIcon playIconSet(const QString &edition, int skin)
{
    const QString folder = playButtonFolder(edition, skin);
    // Both Selected entries show pause, plain when Off and highlighted when On, while the Normal
    // and Active ones show play.
    return iconSet(playNormal(skin), pauseNormal(skin), folder + QStringLiteral("bt_play_p_32.png"),
                   folder + QStringLiteral("bt_pause_p_32.png"));
}
