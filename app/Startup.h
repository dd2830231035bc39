#pragma once
// The ordered steps of start-up that touch the settings file, split out of
// main so that they run in tests without starting the event loop.

#include <QRect>
#include <QString>

class QLockFile;
class QWidget;

// The player's first start on this settings file: FIRST_LOGIN is set (the
// family's other programs clear it, this one never does) and the player has
// not made its own first-start steps on the file yet.
bool firstStartPending();
// Marks the first-start steps done for the settings file, so that later
// starts keep what the user chose.
void finishFirstStart();

// Edition names, the settings load, the first-start defaults and the saves.
// `edition` is the edition string of the code read from the edition file.
void prepareSettings(const QString &edition);

// On a first start: LANGUAGE from the system language's name, saved.
void applySystemLanguage(const QString &systemLanguageName);

// Reads the style sheet of the edition and skin into the settings object and
// returns the window's part of it.
QString loadStyleSheet(const QString &appDir, const QString &edition);

// Per-user lock of the running player; a lock left by a process that died
// is taken over. True when this is the only running player.
bool acquireInstanceLock(QLockFile *lock);
QString instanceLockPath();

// A second player starts 30 pixels right and down of the rectangle the last
// one stored, when that spot is on a screen; else centred on the screen.
void placeSecondInstance(QWidget *window, const QRect &stored);
