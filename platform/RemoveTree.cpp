/*
 * Reduces SafeTree's detailed outcome to a yes or no with one message; success needs both an
 * outcome without trouble and the chosen item gone.
 */
#include "platform/RemoveTree.h"

namespace platform {

bool removeTree(const std::string& path, bool makeOwnFoldersWritable, std::string* error)
{
    SafeTree::Options options;
    options.makeOwnFoldersWritable = makeOwnFoldersWritable;
    const SafeTree::Outcome outcome = SafeTree::removeTree(path, options);
    const bool ok = outcome.ok() && outcome.chosenRemoved;
    if (!ok && error)
        *error = outcome.issues.empty() ? path + ": not removed" : outcome.firstError();
    return ok;
}

} // namespace platform
