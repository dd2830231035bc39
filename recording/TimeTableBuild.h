#pragma once
// Building time tables from a recording: by scanning its data units or from
// the recorder's index file, and the protection patch the folder listing
// applies to an existing table. Nothing here writes a file.

#include "RecordFormat.h"
#include "TimeTable.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>

class QIODevice;

namespace ttxbuild {

// Recordings of this size or smaller hold no data unit worth a table.
constexpr qint64 MIN_RECORDING_SIZE = 305;

// The flag a time table carries for a recording: the low byte of the AUTH
// switch, but never 0 for a protected recording (a 0 flag would make every
// later listing shift the offsets again).
uint8_t protectionFlag(int32_t protectionSwitch);

// The head of a table (date, channel, name, protection) from a recording
// header. convertName: the name as UTF-8 text (converted from the legacy
// code page when stored so), else the stored bytes.
void fillHead(const VORNE_STRUCTURE::HEADERUNIT &header, bool convertName, VORNE_STRUCTURE::ORVA_TTXFILE &record);

enum class ScanResult { Ok, NoKeyFrame, Cancelled };

// Reads the unit heads of an open recording of fileSize bytes and fills the
// minute map, the key-frame entries and the GOP and units-per-second
// averages of record. Only units of the video stream count toward the
// entries and averages; every unit marks its minute. The scan ends at the
// end marker with nothing whole after it (or only units back in time: an
// older recording written over), a unit time that gives no valid
// date or a read error; what was gathered before is kept. Damaged data (a
// length of 0, below the smallest unit or above 4 MiB, the end marker amid
// the data, a unit that runs past the end of the file) is passed
// over to the next whole unit that the units after it confirm
// (recformat::findNextUnit), so that a table reaches past it. Entries beyond the
// 86400 a table may hold, and units past 2 GiB (table offsets are 32-bit),
// are not indexed, nor looked for. cancel, when set, is polled during the
// scan. progress, when set, is told the bytes passed over and the bytes to
// scan (the file, at most 2 GiB) every few megabytes, also while damage
// or a zero-filled stretch is passed over. unitTimes, when given, gets the
// unit time of each entry.
using ScanProgress = std::function<void(qint64 done, qint64 total)>;
ScanResult scanUnits(QIODevice &file, qint64 fileSize, const VORNE_STRUCTURE::HEADERUNIT &header,
                     VORNE_STRUCTURE::ORVA_TTXFILE &record, const std::atomic<bool> *cancel = nullptr,
                     const ScanProgress &progress = {}, QVector<uint32_t> *unitTimes = nullptr);

// Fills the entries and minute map of record from an index file: one entry
// per index entry that VORNE_IDXFILE::orderedEntries keeps (inside the
// recording's data, offset and milliseconds above the last one kept), at the
// recording's start time plus its milliseconds. GOP and units per second 30.
// False when no entry results.
bool entriesFromIndex(const VORNE_STRUCTURE::VORNE_IDXFILE &index, const VORNE_STRUCTURE::HEADERUNIT &header,
                      qint64 fileSize, VORNE_STRUCTURE::ORVA_TTXFILE &record);

// Why no time table can be built for a recording, in words for a list
// ("recording is empty", "damaged recording header", ...); empty when a
// build may succeed. Reads only the header. `writable`: whether a table may
// be written beside it. `built`: a build was tried and left no table, so a
// recording that passes every check had no key frame to index. A header
// naming a channel beyond recformat::CHANNEL_COUNT refuses too; that channel
// (from 0) goes to `badChannel` when given, else it is set to -1.
QString buildRefusal(const QString &recordingPath, bool writable, bool built = false, int *badChannel = nullptr);

// The bytes of a time table with the recording's protection carried into
// it: the flag and the 32-byte password field replaced and, when the table
// was built before the recording was protected (flag 0), every entry offset
// moved by the size of the AUTH record. Same version and length as given.
// Empty when the table does not parse.
QByteArray patchProtection(const QByteArray &table, const VORNE_STRUCTURE::HEADERUNIT &header);

} // namespace ttxbuild
