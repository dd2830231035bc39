/*
 * Takes over the raw pointer createMediaSource hands out, so that destroySite releases it.
 */
#include "EnginePtr.h"

#include "IMediaSource.h"

MediaSourcePtr makeMediaSource(int kind, int sourceKind)
{
    IMediaSource *created = nullptr;
    if (!createMediaSource(&created, 0, kind, sourceKind))
        return nullptr;
    return MediaSourcePtr(created);
}
