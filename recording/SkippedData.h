#pragma once
// A stretch of damaged data a reader went past, as the text of status
// SOURCE_STATUS_DATA_SKIPPED carries it: three lines, the time of the last
// unit read before the stretch (or of the unit the damage begins inside,
// when its head is whole), the time of the first unit after it (each
// "yyyy-MM-dd hh:mm:ss.zzz", or "-" for the file's start or end), and the
// recording's path (UTF-8). A stretch that took no picture (sound alone)
// carries a line "sound" before the path.

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct SkippedData
{
    QDateTime from;   // invalid: from the start of the file
    QDateTime to;     // invalid: to the end of the file
    QString path;
    // Only sound was lost: every picture around the stretch is whole.
    bool soundOnly = false;

    QByteArray toText() const;
    // False (out untouched) for a null or malformed text.
    static bool parse(const char *text, SkippedData *out);

    // "10:00:03.9": the time of day to a tenth of a second (cut, not rounded).
    static QString clockText(const QDateTime &time);
    // "damaged data skipped from 10:00:03.9 to 10:00:05.0" ("damaged sound
    // skipped ..." for sound alone; English, for logs and tools; the window
    // words it in its own language).
    QString describe() const;
    // The two stretches share some time (an unknown end reaches the file's end).
    bool overlaps(const SkippedData &other) const;
    // Takes in a stretch that shares time with this one: the wider span,
    // sound alone only while both are.
    void merge(const SkippedData &other);
};
