// Index-file parse and the entry times.
#include "TimeTable.h"

#include <cstdlib>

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
    return 0;
}
