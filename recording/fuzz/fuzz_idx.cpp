// Index-file parse and the entry times.
#include "TimeTable.h"

#include <cstdlib>
#include <limits>

// Parses an index file and aborts when the result breaks its own rules; input that does not parse
// ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VORNE_STRUCTURE::VORNE_IDXFILE index;
    const int used = index.parse(data, size);
    if (used < 0)
        return 0;
    if (size_t(used) > size || index.entries.size() != index.count)
        std::abort();
    recformat::ClockTime t;
    for (int i = 0; i < index.entries.size(); ++i)
        (void)index.entryClockTime(i, t);
    // What a reader follows only moves forward.
    const QVector<int> kept = index.orderedEntries(0, std::numeric_limits<qint64>::max());
    // Starting at 1 leaves no pair to compare when fewer than two entries are kept. Equal offsets
    // or equal times count as failures too.
    for (int k = 1; k < kept.size(); ++k) {
        const auto &a = index.entries[kept[k - 1]];
        const auto &b = index.entries[kept[k]];
        if (b.offset <= a.offset || b.milliseconds <= a.milliseconds)
            std::abort();
    }
    return 0;
}
