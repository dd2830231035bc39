// Codes and look-ups the display frame's source files share.
#pragma once

#include "IDPWidget.h"
#include "ISite.h"
#include "SiteInfo.h"

#include <QDateTime>
#include <QString>

namespace displayframe {

constexpr int kPicturesPerTilePerTickMarlo = 2;
constexpr int kStatusPasswordMismatch = 6;
constexpr int kStatusNoTimeTable = 11;
constexpr int kStatusOpenFinished = 15;
constexpr int kSourceKindFile = 16;
constexpr int kStatusFileFinished = 17;
constexpr int kStatusDataSkipped = 18;
constexpr int kStatusFileCutShort = 19;
constexpr int kStatusFileRemoved = 20;
constexpr int kStatusFileUnreadable = 21;
constexpr int kStatusFileReadable = 22;
constexpr int kStatusFileLeftOut = 23;
constexpr int kStatusFileChanged = 24;
constexpr int kStatusFileRemovedOpen = 25;
constexpr int kStatusFileReplacedOpen = 26;
constexpr int kStatusExportStretch = 27;
constexpr int kStatusFileCutAfterRead = 28;
// How long a tile's notice of damaged data (or of a file left out) stands
// over its mode text.
constexpr int kNoticeMs = 10000;
// The kind a device site is made with.
constexpr int kDeviceSiteKind = 1;

// A time as the sites' yyyymmdd and hhmmss fields; an invalid time gives zeros.
inline void timeFields(const QDateTime &time, int &date, int &hms)
{
    date = hms = 0;
    if (!time.isValid())
        return;
    date = time.date().year() * 10000 + time.date().month() * 100 + time.date().day();
    hms = time.time().hour() * 10000 + time.time().minute() * 100 + time.time().second();
}

inline int kindOfSite(ISite *site)
{
    const SITEINFO *info = site ? site->getSiteInfo() : nullptr;
    if (!info)
        return -1;
    switch (info->siteKind) {
    case SITE_KIND_LIVE: return 0;
    case SITE_KIND_DEVICE_PLAYBACK: return 1;
    case SITE_KIND_FILE: return 2;
    default: return 4;
    }
}

inline bool sameKind(int siteKind, int asked)
{
    const auto norm = [](int k) { return k == 1 || k == 2 ? k : 0; };
    return siteKind >= 0 && norm(siteKind == 4 ? -1 : siteKind) == norm(asked) && siteKind != 4;
}

inline bool shows(IDPWidget *tile, ISite *site, int channel)
{
    for (int i = 0; i < tile->getChannelCount(); ++i)
        if (tile->getSite(i) == site && tile->getChannel(i) == channel)
            return true;
    return false;
}

// The first line stamped on a still: "site:ch.N title"; without a site name
// no stray colon leads it, without a title no space ends it.
inline QString stillTitle(const QString &siteName, int channel, const QString &title)
{
    QString text = QStringLiteral("ch.%1").arg(channel + 1);
    if (!siteName.isEmpty())
        text.prepend(siteName + QLatin1Char(':'));
    if (!title.isEmpty())
        text += QLatin1Char(' ') + title;
    return text;
}

} // namespace displayframe
