#pragma once
// What `brindle duplicates --keep` does with the groups found: chooses the copy kept in each group
// and, with --link or --delete, replaces or removes the others (a dry run unless --yes).

#include "tools/duplicates/DuplicateKeep.h"

struct DuplicateActionOptions {
    enum class Act { None, LinkHard, LinkReflink, Delete };

    DuplicateKeep::Policy keep;
    Act act = Act::None;
    bool trash = false; // Delete moves the copies to the trash of their own file system instead
    bool yes = false;  // act; otherwise only say what would happen
    bool json = false;
    char end = '\n';   // record end of the plain text ('\0' with -0)
};

// Acts on the groups of root found below location (the searched folder) and prints what happened.
// Exit status: 0, or 1 when any copy could not be linked or removed.
int runDuplicateActions(const QByteArray& location, const TreeNode::Ptr& root, const DuplicateActionOptions& options);
