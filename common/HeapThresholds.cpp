#include "HeapThresholds.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void fixHeapThresholds()
{
#if defined(__GLIBC__)
    // Below a megabyte: a tile's converted picture and smaller, reused from
    // the heap at every picture. Above: decoder picture pools and the page's
    // picture copies, kept for as long as their decoder or page.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
#endif
}
