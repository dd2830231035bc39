/*
 * Makes the file source for its one kind; the caller owns what *out receives.
 */
#include "IMediaSource.h"
#include "MediaSource_SSFFile.h"

bool createMediaSource(IMediaSource **out, int ignored, int kind, int sourceKind)
{
    Q_UNUSED(ignored);
    if (kind != MEDIA_SOURCE_SSF_FILE || out == nullptr)
        return false;
    *out = new MediaSource_SSFFile(sourceKind);
    return true;
}
