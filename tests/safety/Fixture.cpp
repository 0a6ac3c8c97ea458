/*
 * Builds the temporary folders a removal is tried on, fills them with files, links, deep trees and
 * bind mounts, and describes what is there so that a test can compare before and after. The
 * constructor makes the root and the separate trash folder; the makers then add entries, and
 * checksum() maps each path that was not chosen to one line of text. Successful mounts are
 * remembered, because the destructor has to release them before it removes the two folders.
 */
#include "tests/safety/Fixture.h"

#include "platform/SafeTree.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safety {

namespace fs = std::filesystem;

bool present(const std::string& path)
{
    struct stat st;
    // Any lstat failure reads as absent, not only a missing entry, so the path must be reachable
    // and short enough for one call.
    return lstat(path.c_str(), &st) == 0;
}

Fixture::Fixture()
{
    // Memory-backed when the machine has it: the very deep trees are slow to make and remove on a disk.
    const std::string base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    auto makeTemporary = [&](const char* kind) {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a
        // modifiable string.
        std::string pattern = base + "/brindle-safety-" + kind + "XXXXXX";
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << pattern << ": " << std::strerror(errno);
        return std::string(made ? made : "");
    };
    m_root = makeTemporary("");
    // Beside the root, not in it: the checksum covers the root, and a trashed item is no change there.
    m_trash = makeTemporary("trash-");
    makeFolder(location());
    makeFolder(outside());
}

Fixture::~Fixture()
{
    // Newest first, so a mount made inside another is released before it, and all of them before
    // the folders are removed.
    for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
        EXPECT_EQ(umount2(it->c_str(), MNT_DETACH), 0) << *it << ": " << std::strerror(errno);
    // Ordinary clean-up recurses and would not survive the deep trees.
    for (const std::string& folder : {m_root, m_trash}) {
        // When mkdtemp failed the name is empty, and nothing is then handed to the removal.
        if (folder.find("/brindle-safety-") != std::string::npos)
            platform::SafeTree::removeTree(folder);
    }
}

void Fixture::makeFolder(const std::string& path)
{
    fs::create_directories(fs::path(path));
}

void Fixture::writeFile(const std::string& path, const std::string& content)
{
    makeFolder(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void Fixture::makeLink(const std::string& target, const std::string& path)
{
    makeFolder(fs::path(path).parent_path());
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

void Fixture::makeDeepTree(const std::string& path, int depth)
{
    makeFolder(path);
    // Goes down one name at a time from an open folder, so the depth is not bound by the longest
    // path a call accepts, and only one level is held open between steps.
    int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
        const int next = openat(fd, "d", O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    const int file = openat(fd, "bottom", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    close(file);
    close(fd);
}

bool Fixture::bindMount(const std::string& source, const std::string& target)
{
    if (geteuid() != 0)
        return false;
    struct stat st;
    if (lstat(source.c_str(), &st) != 0)
        return false;
    // A bind mount needs a target of the source's kind: a folder for a folder, a file for anything
    // else.
    if (S_ISDIR(st.st_mode))
        makeFolder(target);
    else
        writeFile(target, "");
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    m_mounts.push_back(target);
    return true;
}

std::map<std::string, std::string> Fixture::checksum(const std::vector<std::string>& chosen) const
{
    std::map<std::string, std::string> out;
    auto isChosen = [&](const std::string& p) {
        for (const std::string& c : chosen) {
            if (p == c)
                return true;
        }
        return false;
    };
    fs::recursive_directory_iterator it(fs::path(m_root), fs::directory_options::none), end;
    for (; it != end; ++it) {
        const std::string p = it->path().string();
        if (isChosen(p)) {
            // Skipping the entry alone would still list what is below it.
            it.disable_recursion_pending();
            continue;
        }
        struct stat st;
        if (lstat(p.c_str(), &st) != 0)
            continue;
        std::ostringstream line;
        // A folder's size can change when entries in it come or go, so it is written as 0;
        // otherwise removing a chosen item would alter its parent's line. A 5-byte file with mode
        // 0644 starts with "100644 5".
        line << std::oct << st.st_mode << std::dec << ' ' << (S_ISDIR(st.st_mode) ? 0 : st.st_size);
        if (S_ISLNK(st.st_mode)) {
            line << " -> " << fs::read_symlink(it->path()).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            line << ' '
                 << QCryptographicHash::hash(QByteArray::fromStdString(content.str()),
                                             QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString();
        }
        out[p] = line.str();
    }
    return out;
}

} // namespace safety
