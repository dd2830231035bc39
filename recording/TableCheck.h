#pragma once
// Whether a side file (.ttx or .idx) belongs to the recording beside it: its
// channel and date are the recording's, its entries lie inside the
// recording and point at video key frames of their own times. A table that
// was copied from another recording, or whose offsets were damaged, parses
// well and would send every seek astray; the readers take it for a missing
// one and the listing rebuilds it.

#include "RecordFormat.h"
#include "TimeTable.h"

#include <QString>

class QIODevice;

namespace recformat {

// Why the table does not belong to the recording read from `recording`
// (fileSize bytes, header already read), in words for a list; empty when
// it does. Only entries within the recording's span count (damaged times
// are left out by every reader); each of their offsets must lie in the
// data; of the first, the last and a few between, none may point at a
// video key frame of another time, and most must point at one of their own
// (a key frame damaged in the recording itself is not the table's fault).
// A header without a valid start date is not held against the table's
// date and times.
QString timeTableMismatch(const VORNE_STRUCTURE::ORVA_TTXFILE &table, QIODevice &recording, qint64 fileSize,
                          const VORNE_STRUCTURE::HEADERUNIT &header);
QString indexFileMismatch(const VORNE_STRUCTURE::VORNE_IDXFILE &index, QIODevice &recording, qint64 fileSize,
                          const VORNE_STRUCTURE::HEADERUNIT &header);

// As timeTableMismatch, for the recording at ssfPath; empty when the
// recording cannot be read (nothing to hold the table against).
QString timeTableMismatch(const VORNE_STRUCTURE::ORVA_TTXFILE &table, const QString &ssfPath);

// loadTimeTableFor / loadIndexFileFor for a reader: a side file that does
// not belong to its recording is replaced by one made from a scan of the
// recording (in memory only; nothing is written). False when there is
// neither a side file nor, in place of a wrong one, a key frame to index.
// The same for a table already read: record is replaced by the scan's
// when it is not the recording's; false when the scan finds no key frame.
bool holdAgainstRecording(const QString &ssfPath, VORNE_STRUCTURE::ORVA_TTXFILE &record);
bool loadCheckedTimeTable(const QString &ssfPath, VORNE_STRUCTURE::ORVA_TTXFILE &record);
bool loadCheckedIndexFile(const QString &ssfPath, VORNE_STRUCTURE::VORNE_IDXFILE &record);

// Why the index file at idxPath cannot serve the recording at ssfPath, in
// words for a list; empty when it can: it parses, holds exactly the entries
// it counts and, when the recording can be read, is that recording's.
QString indexFileProblem(const QString &idxPath, const QString &ssfPath);

// The index a recording (of size bytes, header read) should have, from a
// scan of its units: its start time, one entry per key frame. False when
// the scan finds no key frame.
bool indexFromRecording(QIODevice &file, qint64 size, const VORNE_STRUCTURE::HEADERUNIT &header,
                        VORNE_STRUCTURE::VORNE_IDXFILE &made);

} // namespace recformat
