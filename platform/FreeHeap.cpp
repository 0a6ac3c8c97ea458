/*
 * Releases free heap through malloc_trim where __GLIBC__ is defined; otherwise does nothing.
 */
#include "platform/FreeHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
