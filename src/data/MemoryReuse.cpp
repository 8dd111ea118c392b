#include "MemoryReuse.h"

// The C library's own header defines __GLIBC__: it must come before the test
// below, or the settings are silently compiled out.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MB come from the heap (the C library's own ceiling for
    // this setting) instead of a mapping of their own that is returned on free.
    constexpr int kMappingLimit = 32 * 1024 * 1024;
    // Free memory at the top of the heap is handed back only beyond 128 MB.
    constexpr int kKeptFreeMemory = 128 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMappingLimit);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
#endif
}
