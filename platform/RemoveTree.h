#pragma once
// "rm -rf" for one item given by its full path, over the anchored walk of SafeTree: the folder
// holding the item is opened as the path names it, the item and everything below are reached
// without following links and without leaving that folder's mount. A link is removed, never its
// target. Standard C++ and POSIX only, so the privileged helper builds it without Qt. Safe to call
// from any thread.

#include "platform/SafeTree.h"

#include <string>

namespace platform {

// Why a path is not acceptable for removal (empty, relative, "/", or with "." or ".."
// components), or nullptr when it is.
inline const char* removalRefusal(const std::string& path)
{
    return SafeTree::pathRefusal(path);
}

// Removes path and everything below it. A missing item counts as removed. Work goes on past a
// failure; the first one is described in *error ("path: reason"). With makeOwnFoldersWritable,
// folders of the calling user that deny writing are opened up first (for plain removal of the
// user's own read-only trees). Refused paths are not touched; a mount point inside is left and
// makes the removal fail.
bool removeTree(const std::string& path, bool makeOwnFoldersWritable, std::string* error);

} // namespace platform
