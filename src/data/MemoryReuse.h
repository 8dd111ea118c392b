#pragma once

// Lets the C library keep memory that large result sets and sorts free, so
// that the next list load or sort reuses it instead of asking the system for
// fresh pages: every fresh page costs a fault, and on a virtual machine those
// faults took three quarters of the time of sorting 100,000 names. Freed
// memory up to the limit below stays with the program; blocks larger than
// the mapping limit still go straight back. Call once at start, before the
// first query.
void KeepFreedMemoryForReuse();
