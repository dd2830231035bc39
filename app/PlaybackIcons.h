#pragma once
// Pictures of the play/pause button: the two plain icons the main window
// starts with and the two sets it builds on each toggle. The highlighted
// pictures follow the edition, then the skin.

#include <QIcon>
#include <QString>

class QPushButton;

// Folder of the highlighted pictures for an edition string and SKIN.
QString playButtonFolder(const QString &edition, int skin);

// Folder of the plain (not highlighted) playback pictures for SKIN: their
// light ink is lost on Blue-Sky's light ground, which has darker ones.
QString playbackNormalFolder(int skin);

// The plain play and pause pictures of SKIN.
QIcon basePlayIcon(int skin = 0);
QIcon basePauseIcon(int skin = 0);
// Gives the playback bar's buttons (first, last, rewind, frame back, frame
// forward, fast) the plain pictures of SKIN, in that order.
void setPlaybackBarIcons(QPushButton *const (&buttons)[6], int skin);

// Shown while playing: the button offers "pause".
QIcon pauseIconSet(const QString &edition, int skin);
// Shown while paused: the button offers "play".
QIcon playIconSet(const QString &edition, int skin);
