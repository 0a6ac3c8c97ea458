#pragma once
// The macOS side of the junk cleaner's system needs: the full-disk-access gate (read through the
// user's Safari folder, which the system protects), its settings page, and emptying the trash
// with the fixed rm command through the command runner's trash variant.

#include "platform/JunkCleanup.h"

namespace platform {

class Platform;

class MacJunkCleanup : public JunkCleanup {
public:
    explicit MacJunkCleanup(const Platform& platform) : m_platform(platform) {}
    // Lists "Library/Safari" of the home folder (of the user database when sandboxed): listed is
    // Granted, present but unlistable Denied, missing Undetermined.
    AccessStatus fullDiskAccessStatus() const override;
    bool openFullDiskAccessSettings() override;
    // "sudo rm -rf <home>/.Trash/*" through AeraserExecCommand; returns its output path.
    QString emptyTrash() override;

    // The command line emptyTrash runs, for the given home folder ("~" on the system itself).
    static QByteArray trashCommand(const QString& home);

private:
    const Platform& m_platform;
};

} // namespace platform
