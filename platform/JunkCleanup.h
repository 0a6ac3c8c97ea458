#pragma once
// What the junk cleaner needs of the system beyond removing items: whether the program may read
// the user's protected folders (a privacy gate), the place to grant that, and emptying the trash
// after the whole trash category was cleaned. Owned by the Platform; safe to call from any thread
// (emptyTrash blocks: call it off the UI thread).

#include <QString>

namespace platform {

class JunkCleanup {
public:
    // Access to the user's protected folders.
    enum AccessStatus { Undetermined = 0, Denied = 1, Granted = 2 };

    virtual ~JunkCleanup() = default;
    virtual AccessStatus fullDiskAccessStatus() const = 0;
    // Opens the system settings where full disk access is granted; false when there is none.
    virtual bool openFullDiskAccessSettings() = 0;
    // Empties the trash (after its items were removed one by one); returns what to log about the
    // run (an output file or the folders emptied), empty when nothing ran.
    virtual QString emptyTrash() = 0;
};

// Used until a flavour installs its own: nothing is gated and nothing is emptied, so a platform
// built from fakes never touches a trash by accident.
class NoJunkCleanup : public JunkCleanup {
public:
    AccessStatus fullDiskAccessStatus() const override { return Granted; }
    bool openFullDiskAccessSettings() override { return false; }
    QString emptyTrash() override { return {}; }
};

} // namespace platform
