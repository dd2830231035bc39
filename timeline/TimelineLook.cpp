/*
 * Supplies the timeline's colours, brushes and picture paths from constants and stateless
 * functions. Tick colours and picture folders are chosen by the edition string first and by the
 * skin number only when no edition matches. labelColor() derives a readable label ink from a tick
 * colour, and timelinePicturePaths() collects the pictures by calling cursorPictureFolder() with
 * sample editions and skins.
 */
#include "TimelineLook.h"

#include <cmath>

namespace timeline {

const QColor kYellow(255, 255, 0, 255);
const QColor kRed(255, 0, 0, 255);
const QColor kBlack(0, 0, 0, 255);
const QColor kGrey(119, 119, 119, 255);
const QColor kGreen(0, 255, 0, 255);
const QColor kOrange(255, 128, 0, 255);
const QColor kDimTick(180, 180, 180, 120);

const QColor kLabelGround(29, 29, 29, 255);

namespace {
// Relative luminance, from 0 for black to 1 for white. Alpha is ignored, so colours must be
// blended to opaque before they come here.
double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

QColor labelColor(const QColor &tick)
{
    // The tick's colour as it shows on the ground, then mixed with white.
    const double a = tick.alphaF();
    const auto over = [a](int ink, int ground) { return ink * a + ground * (1 - a); };
    const double r = over(tick.red(), kLabelGround.red()), g = over(tick.green(), kLabelGround.green()),
                 b = over(tick.blue(), kLabelGround.blue());
    const double ground = luminance(kLabelGround);
    QColor ink;
    // Takes the least white that reaches the contrast; step 20 is pure white, which passes on this
    // dark ground, so the loop cannot end without a readable ink. For kDimTick the blend gives
    // grey 100; step 4 makes it 131 with a contrast of about 4.45, and step 5 makes it 139 with
    // about 4.95 and stops.
    for (int step = 0; step <= 20; ++step) {
        const double t = step / 20.0;
        ink = QColor(qRound(r + (255 - r) * t), qRound(g + (255 - g) * t), qRound(b + (255 - b) * t));
        if ((luminance(ink) + 0.05) / (ground + 0.05) >= 4.8)
            break;
    }
    return ink;
}

QColor majorTickColor(const QString &edition, int skin, bool accent)
{
    if (edition.contains(QLatin1String("tamoro")))
        return accent ? QColor(33, 167, 211, 240) : QColor(20, 95, 120, 240);
    if (edition.contains(QLatin1String("fel_s")))
        return accent ? QColor(252, 210, 13, 240) : QColor(177, 150, 28, 200);
    // Skin 2 falls through to the last pair here, although it has a picture folder of its own.
    if (skin == 1 || skin == 3)
        return accent ? QColor(35, 144, 212, 240) : QColor(24, 93, 136, 240);
    return accent ? QColor(250, 90, 30, 240) : QColor(160, 45, 5, 220);
}

QString cursorPictureFolder(const QString &edition, int skin)
{
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral(":/ORVA/images/tamoro/");
    if (edition.contains(QLatin1String("fel_s")))
        return QStringLiteral(":/ORVA/images/felo_s/");
    if (skin == 2)
        return QStringLiteral(":/ORVA/images/gray/");
    if (skin == 1 || skin == 3)
        return QStringLiteral(":/ORVA/images/light/");
    return QStringLiteral(":/ORVA/images/");
}

// The first three are bare names to be appended to a folder; the others are complete resource
// paths.
const char *const kCursorPicture = "time_line.png";
const char *const kLiveLinePicture = "time_live_line.png";
const char *const kTimeLabelPicture = "time_line_1.png";
const char *const kStartMarkerPicture = ":/ORVA/images/time_line_S.png";
const char *const kEndMarkerPicture = ":/ORVA/images/time_line_E.png";
const char *const kHideButtonPicture = ":/ORVA/images/hidden_bt_bottom_nor.png";
const char *const kHideButtonPicture2x = ":/ORVA/images_2x/hidden_bt_bottom_nor_2x.png";

QStringList timelinePicturePaths()
{
    QStringList paths;
    // No edition string contains "tamoro", so its folder is never asked for.
    const QString folders[] = {cursorPictureFolder(QStringLiteral("fel_s"), 0), cursorPictureFolder(QString(), 2),
                               cursorPictureFolder(QString(), 1), cursorPictureFolder(QString(), 0)};
    // Four folders of three pictures and four fixed paths give 16 entries. A folder added to
    // cursorPictureFolder() has to be added to the list above as well.
    for (const QString &folder : folders)
        for (const char *name : {kCursorPicture, kLiveLinePicture, kTimeLabelPicture})
            paths << folder + QLatin1String(name);
    for (const char *path : {kStartMarkerPicture, kEndMarkerPicture, kHideButtonPicture, kHideButtonPicture2x})
        paths << QLatin1String(path);
    return paths;
}

QBrush barBrush(int type)
{
    switch (type) {
    case 1: return QBrush(kYellow, Qt::SolidPattern);
    case 2: return QBrush(kGreen, Qt::SolidPattern);
    case 3: return QBrush(kOrange, Qt::SolidPattern);
    // Types 11 to 13 repeat the colours of 1 to 3 in a dotted pattern that lets the background
    // show through.
    case 11: return QBrush(kYellow, Qt::Dense2Pattern);
    case 12: return QBrush(kGreen, Qt::Dense2Pattern);
    case 13: return QBrush(kOrange, Qt::Dense2Pattern);
    case 14: return QBrush(kRed, Qt::Dense2Pattern);
    // Any type without a case, such as 0 or 4, is drawn solid red.
    default: return QBrush(kRed, Qt::SolidPattern);
    }
}

} // namespace timeline
