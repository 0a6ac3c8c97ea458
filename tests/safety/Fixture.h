#pragma once
// The fixture of the safety suite: a temporary folder with a location (the folder the user
// chose in), an outside folder that no remover may change, a home trash beside them (trashed
// items never reach a real trash of the machine's), a checksum of everything not chosen, and
// clean-up that copes with trees too deep for ordinary removal and with bind mounts.

#include <map>
#include <string>
#include <vector>

namespace safety {

class Fixture {
public:
    Fixture();
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    const std::string& root() const { return m_root; }
    std::string location() const { return m_root + "/loc/files"; }
    std::string outside() const { return m_root + "/outside"; }
    std::string inLocation(const std::string& name) const { return location() + "/" + name; }
    // A home trash beside root() on its file system, gone with the fixture.
    std::string trashHome() const { return m_trash + "/Trash"; }

    // Fixture makers (paths absolute; parents made as needed).
    static void makeFolder(const std::string& path);
    static void writeFile(const std::string& path, const std::string& content);
    static void makeLink(const std::string& target, const std::string& path);
    // A chain of depth nested folders "d" below path, with a file at the bottom.
    static void makeDeepTree(const std::string& path, int depth);
    // Bind-mounts source on target (made first); false when mounting is not possible here.
    bool bindMount(const std::string& source, const std::string& target);

    // Type, mode, size, content and link target of every entry below root() except the chosen
    // items and what is below them.
    std::map<std::string, std::string> checksum(const std::vector<std::string>& chosen) const;

private:
    std::string m_root;
    std::string m_trash;
    std::vector<std::string> m_mounts;
};

// Whether the item exists (a link counts as itself).
bool present(const std::string& path);

} // namespace safety
