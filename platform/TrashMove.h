#pragma once
// Moves an item the user chose into a trash on the item's own file system, so it can be put back.
//
// The item is reached as SafeTree reaches what it removes (anchored, the item itself never
// followed: a link goes to the trash as a link; a mount point, "/", home and base folders are
// refused). It is moved by one rename that never replaces anything; nothing is ever copied, so an
// item whose file system holds no usable trash stays where it is and is reported as not moved.
//
// The freedesktop.org layout: the home trash ($XDG_DATA_HOME/Trash) when the item lies on its
// mount, else the trash of the item's volume, $topdir/.Trash/$uid when $topdir/.Trash is a real
// folder with the sticky bit, else $topdir/.Trash-$uid (made 0700; refused when it is a link or
// someone else's). Each move first reserves its name with info/<name>.trashinfo (O_EXCL, so two
// items of one name get "name", "name.2", ...), then renames the item to files/<name>; when the
// rename fails the record is removed again.
//
// The folder layout (the macOS flavour's ~/.Trash): the item goes straight into that folder under
// the first free name, without a record.
//
// Standard C++ and Linux calls only. Stateless; safe from any thread.

#include <ctime>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

class TrashMove {
public:
    struct Places {
        enum class Style {
            None,        // this system has no trash we can use
            Freedesktop, // home is the home trash; other volumes get their own
            Folder,      // home is the one trash folder
        };
        Style style = Style::None;
        std::string home;
        uid_t uid = 0;
        // Where the mount points of the volume trashes are looked up.
        std::string mountInfo = "/proc/self/mountinfo";
    };

    enum class Result {
        Moved,   // the item is in the trash
        Missing, // there was nothing to move
        Failed,  // the item is where it was (error says why)
        Refused, // the path was refused, or the item is a mount point or changed under us
    };
    struct Outcome {
        Result result = Result::Failed;
        std::string error;    // "path: reason" when not moved
        std::string trash;    // the trash used: the folder holding files/ and info/, or the folder
        std::string name;     // the item's name in the trash (in files/, or in the folder)
        std::string infoPath; // its .trashinfo, empty without one
    };

    // The item by its full path: its folder opened as the path names it.
    static Outcome move(const std::string& path, const Places& places);
    // The item root/components...: nothing below root reached through a link.
    static Outcome move(const std::string& root, const std::vector<std::string>& components, const Places& places);

    // The Path= value of a path: every byte but unreserved URI characters and "/" as %XX.
    static std::string percentEncode(const std::string& path);
    // The whole record of an item trashed from path at when (local time).
    static std::string infoText(const std::string& path, std::time_t when);
};

} // namespace platform
