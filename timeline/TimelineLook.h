#pragma once
// Colours and picture folders of the timeline, chosen by the edition string
// (case-sensitive substring tests) and then the skin.

#include <QBrush>
#include <QColor>
#include <QString>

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

// Folder of the cursor, live line and time-label pictures, ending in "/".
QString cursorPictureFolder(const QString &edition, int skin);

// Fill of a recorded bar for its recording type.
QBrush barBrush(int recordingType);

} // namespace timeline
