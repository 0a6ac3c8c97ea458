#pragma once
// What the safety suite needs of a remover: "remove this chosen set, give me the report". A new
// remover joins the suite with one class here and one line in removers() (Removers.cpp).

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace safety {

struct RemovalReport {
    // Per chosen item, in the order given: whether the remover says it is gone.
    std::vector<bool> removed;
    // False when the remover reports for the whole set only (removed then holds that answer for
    // every item): the suite then checks "all reported gone" against "all gone".
    bool perItem = true;
};

class ChosenSetRemover {
public:
    virtual ~ChosenSetRemover() = default;
    // Removes the chosen items: absolute paths below location (a folder the user chose in, like a
    // searched folder or a trash's files/ folder).
    virtual RemovalReport remove(const std::string& location, const std::vector<std::string>& chosen) = 0;
    // Whether it runs in this process, so the anchored walk's test hook reaches it (a mid-run swap).
    virtual bool inProcess() const { return true; }
    // Whether it removes every entry of location whatever was chosen (trash emptying).
    virtual bool takesWholeLocation() const { return false; }
    // Whether it reaches each item from location without following links (rather than opening
    // the item's folder as its full path names it).
    virtual bool anchoredAtLocation() const { return false; }
    // Whether a relative path names an item below the working folder, reached from there without
    // following links (srm: the shredder runs it in the folder it holds, on the bare name).
    virtual bool relativeToWorkingFolder() const { return false; }
    // Whether it moves each chosen item whole (to a trash) without opening anything inside it.
    virtual bool movesWhole() const { return false; }
    // Whether it holds paths as text: a name that is not UTF-8 is then refused, never removed.
    virtual bool keepsPathsAsText() const { return false; }

    // The home trash of a remover that moves to the trash: a folder beside the fixture, on its
    // file system, so nothing lands in a real trash of the machine's.
    void setTrashHome(std::string home) { m_trashHome = std::move(home); }
    const std::string& trashHome() const { return m_trashHome; }

private:
    std::string m_trashHome;
};

struct RemoverRow {
    const char* name;
    std::function<std::unique_ptr<ChosenSetRemover>()> make;
};

inline void PrintTo(const RemoverRow& row, std::ostream* os)
{
    *os << row.name;
}

// Every remover under test.
const std::vector<RemoverRow>& removers();

} // namespace safety
