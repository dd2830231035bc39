#pragma once

// Fixes the C library's heap thresholds for the whole process; call once,
// before the first decoder starts.
//
// glibc raises its mmap and trim thresholds (up to 32 and 64 MiB) each time a
// large block is freed. A decode thread's heap then keeps tens of MiB it has
// freed, and malloc_trim never trims the top of a thread's heap: with a
// thread per channel, every closed page left its decoders' memory behind.
// Fixed thresholds make blocks of a megabyte and more their own mappings,
// unmapped when freed, and a thread's heap hands back whatever it has free
// above two megabytes.
void fixHeapThresholds();
