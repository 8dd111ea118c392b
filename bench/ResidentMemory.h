#pragma once

#include <QtGlobal>

// Resident memory of this process from /proc/self, in kilobytes.
namespace ResidentMemory {

qint64 currentKb(); // VmRSS
qint64 peakKb();    // VmHWM
// Starts a new peak at the current size; false when the kernel refuses.
bool resetPeak();

// Bytes of the C heap in use (allocated and not freed), from the allocator.
qint64 heapInUseBytes();

} // namespace ResidentMemory
