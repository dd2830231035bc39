#pragma once
// Pictures of the play/pause button: the two plain icons the main window
// starts with and the two sets it builds on each toggle. The highlighted
// pictures follow the edition, then the skin.

#include <QIcon>
#include <QString>

// Folder of the highlighted pictures for an edition string and SKIN.
QString playButtonFolder(const QString &edition, int skin);

QIcon basePlayIcon();
QIcon basePauseIcon();
// Shown while playing: the button offers "pause".
QIcon pauseIconSet(const QString &edition, int skin);
// Shown while paused: the button offers "play".
QIcon playIconSet(const QString &edition, int skin);
