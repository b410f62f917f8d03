/*
 * Gives freed heap memory back to the system under glibc.
 */
#include "utils/memory_trim.h"

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void MemoryTrim::release()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
