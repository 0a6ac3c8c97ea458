#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/AppResources.h"
#include "platform/linux/LinuxFileSystems.h"
#include "platform/linux/LinuxPaths.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/PortalAppearanceWatcher.h"
#include "platform/linux/SettingsUserDefaults.h"

namespace platform {

std::unique_ptr<Platform> makeLinuxPlatform()
{
    auto p = std::make_unique<Platform>(QStringLiteral("linux"), std::make_unique<LinuxPaths>(),
                                        std::make_unique<LinuxSystemInfo>(), std::make_unique<LinuxWorkspace>(),
                                        std::make_unique<SettingsUserDefaults>(), std::make_unique<AppResources>());
    p->setFileSystems(std::make_unique<LinuxFileSystems>());
    p->setAppearanceWatcherFactory([] { return std::make_unique<PortalAppearanceWatcher>(); });
    return p;
}

} // namespace platform
