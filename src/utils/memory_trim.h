#pragma once

// The C library keeps the memory that a large load freed (glibc's heaps hand back only their free top):
// release() returns the free pages to the system. Costs a walk over the heaps; call it after a large load
// or teardown, not per change. Does nothing where the C library has no such call.
namespace MemoryTrim {

void release();

} // namespace MemoryTrim
