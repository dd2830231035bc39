#include "IMediaSource.h"

bool createMediaSource(IMediaSource **out, int ignored, int kind, int sourceKind)
{
    // TEMPORARY: the file source (MediaSource_SSFFile) is not built yet, so
    // no kind makes a source. Its arrival replaces this body with:
    //   kind 4 -> *out = new MediaSource_SSFFile(sourceKind), true.
    Q_UNUSED(out);
    Q_UNUSED(ignored);
    Q_UNUSED(kind);
    Q_UNUSED(sourceKind);
    return false;
}
