#pragma once
// File-name rules for recordings and their side files (.ttx, .idx).
//
// Extensions are matched without regard to case, on the file name only; a
// side file replaces only the last extension of its recording's name and is
// found by its exact name first, else by a case-insensitive match in the
// same folder. The folder part of a path is never changed or lower-cased.

#include <QString>

namespace sidefiles {

// True when the file name (not the folder) ends in ext (".ssf"), any case.
bool hasExtension(const QString &path, const QString &ext);

// The path with the last extension of its file name replaced by ext (which
// starts with a dot); a name without extension gets ext appended.
QString replaceExtension(const QString &path, const QString &ext);

// The side file of a recording that exists: the exact name, else a name in
// the same folder that matches it without regard to case. Empty when none.
QString findSideFile(const QString &recordingPath, const QString &ext);

// Where a side file is to be written: the existing one if any, else the
// recording's name with ext.
QString sideFileForWriting(const QString &recordingPath, const QString &ext);

} // namespace sidefiles
