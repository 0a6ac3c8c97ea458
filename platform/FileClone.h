#pragma once
// Makes the file open for writing at destFd share the blocks of the file open for reading at
// srcFd (a reflink: Linux FICLONE on btrfs, XFS and the like). Nothing is copied: where the file
// system cannot share blocks the call fails. 0, or the errno (EOPNOTSUPP, EXDEV, EINVAL, ...).

namespace platform {

int cloneFileData(int destFd, int srcFd);

} // namespace platform
