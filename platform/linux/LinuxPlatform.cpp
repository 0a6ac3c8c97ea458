/*
 * Builds the Platform object for a Linux desktop. The constructor takes the basic services (paths,
 * system information, workspace, defaults, resources), and setters then plug in the remaining
 * facilities. Some of these get a reference to the Platform itself, so it has to exist before they
 * are made. The trash location is worked out separately, from the environment and the home folder,
 * whenever the installed callback runs.
 */
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxBrowserProfiles.h"

#include "platform/linux/AppResources.h"
#include "platform/linux/LinuxAppInventory.h"
#include "platform/linux/LinuxCommandPath.h"
#include "platform/linux/LinuxJunkCleanup.h"
#include "platform/linux/LinuxJunkLocations.h"
#include "platform/linux/LinuxDriveHealth.h"
#include "platform/linux/LinuxHostStatistics.h"
#include "platform/linux/LinuxDiskManagement.h"
#include "platform/linux/LinuxFileSystems.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/LinuxPowerSource.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/LinuxSystemSwitches.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/LinuxSettingsApplication.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/linux/PolkitAuthorization.h"
#include "platform/linux/PulseAudioHardware.h"
#include "platform/linux/PortalAppearanceWatcher.h"
#include "platform/linux/SettingsUserDefaults.h"

#include <QFile>

#include <unistd.h>

namespace platform {

std::unique_ptr<Platform> makeLinuxPlatform()
{
    auto p = std::make_unique<Platform>(QStringLiteral("linux"), std::make_unique<LinuxPaths>(),
                                        std::make_unique<LinuxSystemInfo>(), std::make_unique<LinuxWorkspace>(),
                                        std::make_unique<SettingsUserDefaults>(), std::make_unique<AppResources>());
    // *p is the heap object, not the local pointer, so a reference kept by a facility stays valid
    // after p is returned. LinuxSettingsApplication, for one, keeps it.
    p->setCommands(std::make_unique<LinuxCommandPath>(*p));
    p->setAuthorization(std::make_unique<PolkitAuthorization>(*p));
    p->setJunkLocations(std::make_unique<LinuxJunkLocations>());
    p->setHostStatistics(std::make_unique<LinuxHostStatistics>());
    p->setPowerSource(std::make_unique<LinuxPowerSource>());
    p->setDriveHealth(std::make_unique<LinuxDriveHealth>());
    p->setFileSystems(std::make_unique<LinuxFileSystems>());
    // Called without p: this goes to a free function, not into the Platform being built.
    setDiskManagement(std::make_unique<LinuxDiskManagement>());
    p->setJunkCleanup(std::make_unique<LinuxJunkCleanup>());
    p->setAudioHardware(std::make_unique<PulseAudioHardware>(*p));
    p->setSettingsApplication(std::make_unique<LinuxSettingsApplication>(*p));
    p->setSystemSwitches(std::make_unique<LinuxSystemSwitches>(*p));
    p->setAppInventory(std::make_unique<LinuxAppInventory>(*p));
    p->setLoginItems(std::make_unique<XdgAutostart>());
    p->setBrowserProfiles(std::make_unique<LinuxBrowserProfiles>(*p));
    p->setAppearanceWatcherFactory([] { return std::make_unique<PortalAppearanceWatcher>(); });
    // Captures the address of the paths object, not p, which is moved out on return. The callback
    // may only run while that object lives.
    p->setTrashPlaces([paths = &p->paths()] { return linuxTrashPlaces(paths->homePath()); });
    return p;
}

TrashMove::Places linuxTrashPlaces(const QString& homePath)
{
    TrashMove::Places places;
    places.style = TrashMove::Places::Style::Freedesktop;
    // An unset, empty or relative value is replaced: with home /home/u the trash becomes
    // /home/u/.local/share/Trash, while XDG_DATA_HOME=/data gives /data/Trash.
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (!data.startsWith('/'))
        data = QFile::encodeName(homePath) + "/.local/share";
    places.home = (data + "/Trash").toStdString();
    places.uid = ::getuid();
    return places;
}

} // namespace platform
