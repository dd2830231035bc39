// Time-table parse; what parses must write back and parse to the same record.
#include "TimeTable.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VORNE_STRUCTURE::ORVA_TTXFILE table;
    const int used = table.parse(data, size);
    // Refused input is a normal outcome; the checks below hold only for a table that parsed.
    if (used < 0)
        return 0;
    if (size_t(used) > size || table.offsets.size() != int(table.count) || table.times.size() != int(table.count))
        std::abort();
    (void)table.entryDateTimes();
    // Each value is used as an index into times, so it must lie in 0 to size - 1.
    for (int i : table.entriesInSpan())
        if (i < 0 || i >= table.times.size())
            std::abort();

    const QByteArray bytes = table.toBytes();
    VORNE_STRUCTURE::ORVA_TTXFILE again;
    // The second parse must use up every byte written, so a leftover tail fails as much as a
    // refusal does.
    if (again.parse(bytes) != bytes.size())
        std::abort();
    if (again.date != table.date || again.nameBytes() != table.nameBytes() || again.offsets != table.offsets
        || again.times != table.times || std::memcmp(again.minuteMap, table.minuteMap, sizeof table.minuteMap) != 0)
        std::abort();
    return 0;
}
