#pragma once
// Owning handles for the engine's interface objects: each releases its object
// through the matching release function when it goes out of scope. They only
// release: callers still stop and close the object first where its interface
// asks for that (a site or source closes itself when released open).

#include "DestroySite.h"

#include <memory>

class IMediaSource;

// Releases through destroySite.
template <typename T>
struct DestroyDeleter {
    void operator()(T *p) const { destroySite(&p); }
};

template <typename T>
using EnginePtr = std::unique_ptr<T, DestroyDeleter<T>>;

using MediaSourcePtr = EnginePtr<IMediaSource>;

// Makes a media source of that kind (see createMediaSource); null when the
// kind makes none.
MediaSourcePtr makeMediaSource(int kind, int sourceKind);
