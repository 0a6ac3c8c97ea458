/*
 * Assembles the Platform object for the macOS flavour from Mac-specific parts and, where those are
 * lacking, the host's Linux services. The paths come first because the system information reads
 * through them, then the Platform that owns both, then the facilities that are handed a reference
 * to that Platform. Some Mac parts wrap a host part and pass on what they cannot answer
 * themselves. Disk management is the exception, being installed through a free function instead of
 * the new object.
 */
#include "platform/macos/MacPlatform.h"
#include "platform/macos/MacBrowserProfiles.h"

#include "platform/linux/AppResources.h"
#include "platform/linux/LinuxDriveHealth.h"
#include "platform/linux/MountInfoWatcher.h"
#include "platform/linux/LinuxHostStatistics.h"
#include "platform/linux/LinuxPowerSource.h"
#include "platform/linux/LinuxSystemSwitches.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/PortalAppearanceWatcher.h"
#include "platform/linux/PulseAudioHardware.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/macos/MacAppInventory.h"
#include "platform/macos/MacAuthorization.h"
#include "platform/macos/MacJunkCleanup.h"
#include "platform/macos/MacJunkLocations.h"
#include "platform/macos/MacFileSystems.h"
#include "platform/macos/MacPaths.h"
#include "platform/macos/MacPowerSource.h"
#include "platform/macos/MacSettingsApplication.h"
#include "platform/macos/MacSystemInfo.h"
#include "platform/macos/MacSystemSwitches.h"
#include "platform/macos/SharedFileListLoginItems.h"

#include <QFile>

#include <unistd.h>

namespace platform {
namespace {

// The Mac's diskutil and format types; mount notifications are the host's.
class MacDiskManagement : public DiskManagement {
public:
    std::unique_ptr<MountWatcher> makeMountWatcher() const override { return std::make_unique<MountInfoWatcher>(); }
};

} // namespace

std::unique_ptr<Platform> makeMacPlatform(const QString& sysroot)
{
    auto paths = std::make_unique<MacPaths>(sysroot);
    // Keeps a reference to the MacPaths object. Moving the unique_ptr in the next statement
    // transfers ownership but leaves the object where it is, so the reference stays valid.
    auto system = std::make_unique<MacSystemInfo>(*paths);
    auto p = std::make_unique<Platform>(QStringLiteral("macos"), std::move(paths), std::move(system),
                                        std::make_unique<LinuxWorkspace>(), std::make_unique<SettingsUserDefaults>(),
                                        std::make_unique<AppResources>());
    // This and the later parts built from *p need the Platform at a fixed address; returning the
    // unique_ptr does not move it.
    p->setAuthorization(makeMacAuthorization(*p));
    p->setJunkLocations(std::make_unique<MacJunkLocations>());
    // Processor, memory and drive counters are the host's; the battery report is pmset's.
    p->setHostStatistics(std::make_unique<LinuxHostStatistics>());
    // The Linux source is the fallback, asked when the pmset program is not executable.
    p->setPowerSource(std::make_unique<MacPowerSource>(std::make_unique<LinuxPowerSource>()));
    p->setDriveHealth(std::make_unique<LinuxDriveHealth>());
    p->setFileSystems(std::make_unique<MacFileSystems>());
    setDiskManagement(std::make_unique<MacDiskManagement>());
    p->setJunkCleanup(std::make_unique<MacJunkCleanup>(*p));
    // The audio service is the host's; the settings application follows the Mac's folders.
    p->setAudioHardware(std::make_unique<PulseAudioHardware>(*p));
    p->setSettingsApplication(std::make_unique<MacSettingsApplication>(*p));
    // Display-sleep assertions and the Bluetooth controller are the host's.
    p->setSystemSwitches(std::make_unique<MacSystemSwitches>(*p, std::make_unique<LinuxSystemSwitches>(*p)));
    p->setAppInventory(std::make_unique<MacAppInventory>(*p));
    p->setLoginItems(makeMacLoginItems());
    p->setBrowserProfiles(std::make_unique<MacBrowserProfiles>(*p));
    // A factory, so a watcher is created when one is asked for and not during assembly.
    p->setAppearanceWatcherFactory([] { return std::make_unique<PortalAppearanceWatcher>(); });
    // The user's ~/.Trash (below the system root): items on other volumes are not taken.
    p->setTrashPlaces([paths = &p->paths()] {
        // Runs on each request, so the home folder is worked out at that moment. The captured
        // pointer refers to the Platform's own paths, so the callback must not be called after the
        // Platform is gone.
        TrashMove::Places places;
        places.style = TrashMove::Places::Style::Folder;
        places.home = QFile::encodeName(paths->homePath() + QStringLiteral("/.Trash")).toStdString();
        places.uid = ::getuid();
        return places;
    });
    return p;
}

} // namespace platform
