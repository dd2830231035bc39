// The whole-table checks of a time table and an index file against a
// recording, both arbitrary: the first two bytes give the side file's
// length, the side file follows, the recording after it.
#include "RecordFormat.h"
#include "TableCheck.h"
#include "TimeTable.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t sideSize = qMin<size_t>(size_t(data[0]) | size_t(data[1]) << 8, size - 2);
    const uint8_t *side = data + 2;
    QByteArray recording(reinterpret_cast<const char *>(side + sideSize), int(size - 2 - sideSize));
    QBuffer device(&recording);
    device.open(QIODevice::ReadOnly);
    VORNE_STRUCTURE::HEADERUNIT header;
    if (!recformat::readHeaderUnit(device, header))
        return 0;
    const recformat::EntryCheck every{true, nullptr};
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    if (table.parse(side, sideSize) >= 0) {
        (void)recformat::timeTableMismatch(table, device, recording.size(), header);
        (void)recformat::timeTableMismatch(table, device, recording.size(), header, every);
    }
    VORNE_STRUCTURE::VORNE_IDXFILE index;
    if (index.parse(side, sideSize) >= 0) {
        (void)recformat::indexFileMismatch(index, device, recording.size(), header);
        (void)recformat::indexFileMismatch(index, device, recording.size(), header, every);
    }
    VORNE_STRUCTURE::VORNE_IDXFILE made;
    (void)recformat::indexFromRecording(device, recording.size(), header, made);
    return 0;
}
