#pragma once
// "rm -rf" for one item, without following symbolic links: a link is removed, never its target,
// and no link met inside a folder is entered. Standard C++ and POSIX only, so the privileged
// helper builds it without Qt. Safe to call from any thread.

#include <string>

namespace platform {

// Why a path is not acceptable for removal (empty, relative, "/", or with "." or ".."
// components), or nullptr when it is.
const char* removalRefusal(const std::string& path);

// Removes path and everything below it. A missing item counts as removed. Work goes on past a
// failure; the first one is described in *error ("path: reason"). With makeOwnFoldersWritable,
// folders of the calling user that deny writing are opened up first (for plain removal of the
// user's own read-only trees). Refused paths are not touched.
bool removeTree(const std::string& path, bool makeOwnFoldersWritable, std::string* error);

} // namespace platform
