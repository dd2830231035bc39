#pragma once
// The way on past damage in a recording's data: the next unit whose head and
// length fit the recording and chain on to the units after it. Readers and
// the time-table builder go on from there instead of losing the rest of the
// file to one unit that cannot be read.

#include "RecordFormat.h"

#include <atomic>

class QIODevice;

namespace recformat {

enum class UnitKind { Any, VideoKeyFrame };

// Offset of the first unit at or after `from` whose head parses, whose
// length fits the unit bounds and the file, whose stream is the recording's
// video or audio stream (a video key frame for VideoKeyFrame), and which is
// followed by two more such units of nearby unit times (or by the end of the
// file or the end marker). -1 when there is none or cancel is set. With
// until >= 0 only units that start before until are looked for (their
// followers may lie past it), so that a long search can go in slices. Reads
// the device at explicit positions; its position afterwards is anywhere.
qint64 findNextUnit(QIODevice &device, qint64 from, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header,
                    UnitKind kind, const std::atomic<bool> *cancel = nullptr, qint64 until = -1);

// Offset of a unit that findNextUnit finds in [from, end) and whose units
// run on past `end`, or reach the end of the file: the unit ending at `end`
// swallowed its head (bytes were cut out of it). -1 when there is none.
qint64 unitRunningPast(QIODevice &device, qint64 from, qint64 end, qint64 fileSize,
                       const VORNE_STRUCTURE::HEADERUNIT &header, const std::atomic<bool> *cancel = nullptr);

// Offset of the first unit in [from, to) whose head parses, whose stream is
// the recording's video or audio, which ends at or before `to` and whose
// unit time lies in [minTime, maxTime]; -1 when there is none. For the
// units between runs of damage, which the units after them cannot confirm:
// the bounds in bytes and time stand in for them. Looks at most at the
// first megabyte.
qint64 findUnitBetween(QIODevice &device, qint64 from, qint64 to, qint64 fileSize,
                       const VORNE_STRUCTURE::HEADERUNIT &header, qint64 minTime, qint64 maxTime);

// Whether the data go on at the unit found at pos past an end marker: its
// time must not lie more than half a second before lastUnitTime, the unit time
// of the last unit read before the marker (-1: none, anything goes on).
// Units further back in time are what the space held before (an older
// recording written over), and the marker ends the data.
bool goesOnAfterMarker(QIODevice &device, qint64 pos, const VORNE_STRUCTURE::HEADERUNIT &header,
                       qint64 lastUnitTime);

} // namespace recformat
