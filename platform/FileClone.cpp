/*
 * Asks the kernel to share file blocks, or reports EOPNOTSUPP where FICLONE is not defined.
 */
#include "platform/FileClone.h"

#include <cerrno>

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace platform {

int cloneFileData(int destFd, int srcFd)
{
#if defined(__linux__) && defined(FICLONE)
    return ::ioctl(destFd, FICLONE, srcFd) == 0 ? 0 : errno;
#else
    (void)destFd;
    (void)srcFd;
    return EOPNOTSUPP;
#endif
}

} // namespace platform
