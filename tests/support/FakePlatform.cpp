#include "tests/support/FakePlatform.h"

#include "platform/linux/AppResources.h"
#include "platform/linux/LinuxPaths.h"
#include "tests/support/TestEnv.h"

namespace fake {

long SystemInfo::gestalt(quint32 selector, qint32* value) const
{
    const auto it = gestaltAnswers.find(selector);
    if (it == gestaltAnswers.end())
        return gestaltError;
    *value = it.value();
    return 0;
}

Installed installPlatform(const QString& resourceDir)
{
    auto system = std::make_unique<SystemInfo>();
    auto workspace = std::make_unique<Workspace>();
    auto defaults = std::make_unique<UserDefaults>();
    auto host = std::make_unique<HostStatistics>();
    auto power = std::make_unique<PowerSource>();
    Installed out{system.get(), workspace.get(), defaults.get(), host.get(), power.get()};
    const QString resources = resourceDir.isEmpty() ? qEnvironmentVariable("BRINDLE_RESOURCE_DIR") : resourceDir;
    auto p = std::make_unique<platform::Platform>(
        QStringLiteral("linux"), std::make_unique<platform::LinuxPaths>(), std::move(system), std::move(workspace),
        std::move(defaults),
        std::make_unique<platform::AppResources>(resources, TestEnv::home() + QStringLiteral("/.local/share/BrindleMac")));
    p->setHostStatistics(std::move(host));
    p->setPowerSource(std::move(power));
    p->setDriveHealth(std::make_unique<DriveHealth>());
    platform::Platform::install(std::move(p));
    return out;
}

} // namespace fake
