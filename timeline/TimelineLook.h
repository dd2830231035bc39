#pragma once
// Colours and picture folders of the timeline, chosen by the edition string
// (case-sensitive substring tests) and then the skin.

#include <QBrush>
#include <QColor>
#include <QString>
#include <QStringList>

namespace timeline {

// The six colours of the timeline.
extern const QColor kYellow;
extern const QColor kRed;
extern const QColor kBlack;
extern const QColor kGrey;
extern const QColor kGreen;
extern const QColor kOrange;

// Minor ticks and dimmed major ticks.
extern const QColor kDimTick;

// Colour of a major tick; the accent marks a change of day, month or year.
QColor majorTickColor(const QString &edition, int skin, bool accent);

// The ground the scale's labels lie on: the record band over the lightest
// view behind it.
extern const QColor kLabelGround;

// The ink of a tick's label: the tick's colour, opaque and lightened until
// it reads as text on kLabelGround (contrast 4.5:1 and a little more).
QColor labelColor(const QColor &tick);

// Folder of the cursor, live line and time-label pictures, ending in "/".
QString cursorPictureFolder(const QString &edition, int skin);

// Pictures of the strip; the cursor's three live in cursorPictureFolder().
extern const char *const kCursorPicture;      // "time_line.png"
extern const char *const kLiveLinePicture;    // "time_live_line.png"
extern const char *const kTimeLabelPicture;   // "time_line_1.png"
extern const char *const kStartMarkerPicture;
extern const char *const kEndMarkerPicture;
extern const char *const kHideButtonPicture;
extern const char *const kHideButtonPicture2x;

// Every picture path the timeline can ask for, over all editions and skins.
QStringList timelinePicturePaths();

// Fill of a recorded bar for its recording type.
QBrush barBrush(int recordingType);

} // namespace timeline
