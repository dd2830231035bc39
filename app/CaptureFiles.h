#pragma once
// Names of the files the window writes into the capture folder (tile
// snapshots, exports, printed pages). A name already taken gets "_1", "_2"...
// so that two writes in the same second never replace each other.

#include <QString>

// Makes `folder` with all its missing parents; true only when it is then a
// writable folder.
bool makeCaptureFolder(const QString &folder);

// folder/base.suffix, or folder/base_N.suffix with the smallest N >= 1 not
// taken yet.
QString uniqueCapturePath(const QString &folder, const QString &base, const QString &suffix);

// "<date>_<time>_chNN" for an export or a printed page: the picture's date
// (yyyymmdd) and time (hhmmss) and the channel counted from 1. A date of 0
// (no picture yet) takes the wall-clock date and time.
QString pictureTimeBaseName(int date, int time, int channel);
