#pragma once
// Minute maps read from the files beside recordings: the day folder's
// recording map (.rdx), the time tables (.ttx) of a folder and a
// recording's index (.idx).
//
// Every file is opened read-only and read only as far as the maps need and
// the file holds: these come off recorders and backup media and may be cut
// or damaged anywhere.

#include "RecordingRuns.h"
#include "TimelineRecord.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

namespace timeline {

enum class SourceStatus {
    Ok,
    Missing,    // no such file
    Unreadable, // it exists but cannot be opened, or is cut short or damaged
};

// Layout of an .rdx, little-endian: int32 (unused), int32 data size
// (1680 x channels), 16 blocks of 240 bytes (unused), 16 minute maps.
constexpr int RDX_MAX_CHANNELS = 16;
constexpr qint64 RDX_BYTES_PER_CHANNEL = 1680;
constexpr qint64 RDX_MAPS_OFFSET = 8 + 16 * 240;
constexpr qint64 RDX_FILE_SIZE = RDX_MAPS_OFFSET + RDX_MAX_CHANNELS * MINUTES_IN_DAY;

constexpr int RDX_WHOLE_DAY = -1; // the recording lies in the day folder itself
constexpr int RDX_NO_HOUR = -2;   // it lies in a sub-folder named by a number outside 0..23

struct RdxLocation {
    QString filePath; // "<day folder>/<day folder's name>.rdx"
    QDate date;       // the day folder's name as yyyymmdd; invalid when it is none
    int hour = RDX_WHOLE_DAY;
};

// Finds the .rdx that answers for a recording or folder: in the folder that
// holds it (the path itself when it is a folder), named after that folder;
// else in the parent folder, named after the parent, the folder then being
// an hour folder (a name that is no number counts as hour 0). Names match
// exactly, else without regard to case.
bool locateRdx(const QString &path, RdxLocation &out);

struct RdxChannel {
    int channels = 0;     // from the size field, at most 16
    bool present = false; // the channel is one of them
    MinuteMap map{};      // the channel's map; in an hour folder only that hour's minutes
};

// Reads one channel's map of a located .rdx. Unreadable when the file
// cannot be opened, holds less than its two leading fields, or ends inside
// the map of a channel it claims to have.
SourceStatus readRdxChannel(const RdxLocation &where, int channel, RdxChannel &out);

// Where the data of one channel's recordings in a located .rdx's folder lie
// (recorder names "hhmmsscc.ssf", cc the channel): in the folder itself and,
// for a whole day, in its hour folders. Recordings whose data cannot be
// read are left out; *recordings, when given, counts them all. *gone, when
// given, counts the channel's recordings that are not there although
// their index or time table is, or although this session found them there
// before (a recording removed, with its side files or without).
// *unplayable, when given, gets the spans of those whose data can be read
// but hold no key frame (playable false), from their start to their end.
QVector<DataSpan> readRdxChannelSpans(const RdxLocation &where, int channel, int *recordings = nullptr,
                                      int *gone = nullptr, QVector<DataSpan> *unplayable = nullptr);

// A channel's map of a located .rdx held against its recordings (spans of
// the readable ones of `recordings` files, as readRdxChannelSpans gives
// them): why it is not theirs, in words for a log, or empty when it is, or
// when no recording's data can tell (none there, none readable). Every
// minute their data touch must be marked (in an hour folder: of that hour),
// and, when all can be read, a minute it marks must hold data of one. With
// none there and `gone` removed, it may mark no minute.
QString rdxChannelMismatch(const RdxLocation &where, const MinuteMap &map, const QVector<DataSpan> &spans,
                           int recordings, int gone = 0);

// The map the channel's recordings give: each minute of the day their data
// touch (in an hour folder: of that hour), of the type `map` gives its
// minutes (1 when none); where some of them cannot be read, also the
// minutes `map` marks.
MinuteMap minutesOfData(const RdxLocation &where, const MinuteMap &map, const QVector<DataSpan> &spans,
                        int recordings);

// The .rdx at where.filePath (its bytes `now`) as its day folder's
// recordings have it: each channel's map held against its recordings and,
// where it lies, made from their data; a channel whose recordings cannot be
// read keeps its map. True with the bytes and why when it lied.
bool remakeRdx(const RdxLocation &where, const QByteArray &now, QByteArray &made, QString &problem);

struct TimeTableDay {
    QString filePath;
    QDate date; // invalid when the table's date is none
    MinuteMap map{};
    // A recording that runs past midnight: its key frames' times step back.
    // The minutes before its first key frame's minute are then the next
    // day's, and move from map to nextMap.
    bool crossesMidnight = false;
    MinuteMap nextMap{};
    // Where the data of the table's recording begin (its first whole key
    // frame) and end (where its last whole picture's time ends); invalid
    // when the recording cannot tell. The map marks whole minutes.
    QDateTime dataStart;
    QDateTime dataEnd;
};

// The time tables of a folder (of the folder holding path, when path is a
// file) for one channel, in ascending order of their paths: regular files
// whose name ends in ".ttx" (any case), whose channel byte is the channel
// and that hold at least one key-frame entry. A table whose entries run
// past its end counts as damaged and is skipped, as are those that cannot
// be read. A table is held against its recording: one that is not its
// recording's (another channel's or day's, times or entries that are not
// its recording's, one that does not parse) gives the minutes its
// recording's data touch, and is asked to be made again; so does one of
// another channel beside a recording of this channel.
QVector<TimeTableDay> readFolderTimeTables(const QString &path, int channel);

// A table's runs on its day and, past midnight, the next one, beginning and
// ending where its recording's data do (dataStart, dataEnd) inside the first
// and last minutes the map marks.
QVector<TIMETABLE_RECORD> tableRuns(const TimeTableDay &table);

// The minutes a stretch of data touches, by day.
QMap<QDate, MinuteMap> dataMinutesByDay(const DataSpan &data);

struct IndexDays {
    QString filePath;
    QDate startDate;           // date of the index's start time
    QMap<QDate, MinuteMap> maps; // every entry marks the minute of its own date and time
};

// Reads the .idx of a recording: the recording's name with its trailing
// ".ssf" (any case) replaced by ".idx", found exactly or without regard to
// case in the same folder. Missing when the path does not end in ".ssf" or
// there is no index; Unreadable when it cannot be opened, is shorter than
// its header and entries, or its start time is no valid date and time.
// Only the header and the entries are read.
SourceStatus readIndexDays(const QString &recordingPath, IndexDays &out);

// Where the last whole picture a recording holds now ends (its recorded
// time plus its length, the step from the picture before it, at most a
// second), for one cut short after its side files were written. Read-only
// and from the tail: from the last key frame its time table or index lists
// inside the file (a listed unit that is no key frame there is passed over),
// else from its data start; damage is passed as the table builder passes
// it. Missing when there is no such file; Unreadable when its header cannot
// be read or no whole unit is left.
SourceStatus readRecordingEnd(const QString &recordingPath, QDateTime &end);

// The recorded time (to the millisecond) of the first whole video key frame
// a recording holds: the first one its time table or index lists that is
// one in the file, else the first met from its data start. Missing when
// there is no such file; Unreadable when its header cannot be read or no
// key frame is found.
SourceStatus readRecordingStart(const QString &recordingPath, QDateTime &start);

// Both at once, the file opened and its side files read once: each end
// invalid when it cannot be told; Ok when both can.
SourceStatus readRecordingData(const QString &recordingPath, DataSpan &span);

} // namespace timeline
