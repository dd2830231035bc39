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

#include <atomic>

class QIODevice;

namespace recformat {

// How far the entries are held against the recording. By default a sample
// (what costs nothing at every reading); everyEntry: each entry against the
// recording's own key frames, found by a scan of all of it (for work off
// the players' threads). cancel, when set, ends that scan; a cancelled
// check finds nothing.
struct EntryCheck {
    bool everyEntry = false;
    const std::atomic<bool> *cancel = nullptr;
};

// Why the table does not belong to the recording read from `recording`
// (fileSize bytes, header already read), in words for a list; empty when
// it does. Only entries within the recording's span count (damaged times
// are left out by every reader); each of their offsets must lie in the
// data; of the first, the last and a few between, none may point at a
// video key frame of another time, and most must point at one of their own
// (a key frame damaged in the recording itself is not the table's fault).
// A header without a valid start date is not held against the table's
// date and times. With check.everyEntry, an entry also fails where it
// points elsewhere than a key frame of its time and the recording has one
// of that time.
QString timeTableMismatch(const VORNE_STRUCTURE::ORVA_TTXFILE &table, QIODevice &recording, qint64 fileSize,
                          const VORNE_STRUCTURE::HEADERUNIT &header, const EntryCheck &check = {});
QString indexFileMismatch(const VORNE_STRUCTURE::VORNE_IDXFILE &index, QIODevice &recording, qint64 fileSize,
                          const VORNE_STRUCTURE::HEADERUNIT &header, const EntryCheck &check = {});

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

// timeTableProblem / indexFileProblem of the side file at sidePath, with
// every entry held against the recording at ssfPath (EntryCheck::everyEntry).
// Empty also when the recording cannot be read.
QString timeTableProblemEveryEntry(const QString &ttxPath, const QString &ssfPath,
                                   const std::atomic<bool> *cancel = nullptr);
QString indexFileProblemEveryEntry(const QString &idxPath, const QString &ssfPath,
                                   const std::atomic<bool> *cancel = nullptr);

// Whether the recording at ssfPath holds a video key frame a reader can
// start from; true also when it cannot be read (nothing to tell). One
// without any is left out by every reader, whatever its side files say.
bool hasVideoKeyFrame(const QString &ssfPath);

// The index a recording (of size bytes, header read) should have, from a
// scan of its units: its start time, one entry per key frame. False when
// the scan finds no key frame or cancel, when given, ends it.
bool indexFromRecording(QIODevice &file, qint64 size, const VORNE_STRUCTURE::HEADERUNIT &header,
                        VORNE_STRUCTURE::VORNE_IDXFILE &made, const std::atomic<bool> *cancel = nullptr);

} // namespace recformat
