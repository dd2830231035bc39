#pragma once
// The one release function of the engine's interface objects: sites, media
// sources, video decoders and export writers. Callers stop and close the
// object first.

#include <type_traits>

// Deletes *p through its virtual destructor when it is not null. Always
// returns true. *p is not cleared: the caller does that.
template <typename T>
bool destroySite(T **p)
{
    static_assert(std::has_virtual_destructor<T>::value,
                  "destroySite deletes through the interface: it needs a virtual destructor");
    if (p != nullptr && *p != nullptr)
        delete *p;
    return true;
}
