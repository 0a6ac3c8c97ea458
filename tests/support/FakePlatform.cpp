/*
 * Builds a platform whose services answer from test-set values, installs it, and hands back plain
 * pointers through which a test sets answers and reads records. The fakes are created first, their
 * addresses collected, and ownership then moves into the platform. The Linux paths, app resources
 * and browser profiles are the program's own classes, so only the system around them is simulated.
 * Resources come from the folder given or, by default, from a private copy below the test home.
 */
#include "tests/support/FakePlatform.h"

#include "platform/linux/LinuxBrowserProfiles.h"

#include "platform/linux/AppResources.h"
#include "platform/linux/LinuxPaths.h"
#include "tests/support/FakeFileSystems.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fake {

long SystemInfo::gestalt(quint32 selector, qint32* value) const
{
    // A selector missing from the table leaves *value untouched and returns gestaltError, which is
    // -5551 unless the test changes it.
    const auto it = gestaltAnswers.find(selector);
    if (it == gestaltAnswers.end())
        return gestaltError;
    *value = it.value();
    return 0;
}

// The build's resource folder as this test binary's own copy: property lists copied (tests and the
// shell write font keys into them), everything else linked. Made once per process.
QString isolatedResourceDir()
{
    // The static is filled by the first call, so changing HOME or BRINDLE_RESOURCE_DIR later has
    // no effect on the folder.
    static const QString dir = [] {
        const QDir source(qEnvironmentVariable("BRINDLE_RESOURCE_DIR"));
        const QString target = TestEnv::home() + QStringLiteral("/Resources");
        QDir().mkpath(target);
        for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString to = target + QLatin1Char('/') + entry.fileName();
            // The links are symbolic, so a write through one would land in the source folder; that
            // is why the plists, which do get written, are real copies.
            if (entry.suffix() == QLatin1String("plist"))
                QFile::copy(entry.absoluteFilePath(), to);
            else
                QFile::link(entry.absoluteFilePath(), to);
        }
        return target;
    }();
    return dir;
}

Installed installPlatform(const QString& resourceDir)
{
    auto system = std::make_unique<SystemInfo>();
    auto workspace = std::make_unique<Workspace>();
    auto defaults = std::make_unique<UserDefaults>();
    auto junk = std::make_unique<JunkLocations>();
    auto host = std::make_unique<HostStatistics>();
    auto power = std::make_unique<PowerSource>();
    auto inventory = std::make_unique<AppInventory>();
    auto loginItems = std::make_unique<FakeLoginItems>();
    // The addresses must be taken before the moves below empty these pointers, and in the order in
    // which Installed declares its fields.
    Installed out{system.get(), workspace.get(), defaults.get(), junk.get(), host.get(), power.get(), inventory.get(),
                  loginItems.get()};
    const QString resources = resourceDir.isEmpty() ? isolatedResourceDir() : resourceDir;
    auto p = std::make_unique<platform::Platform>(
        QStringLiteral("linux"), std::make_unique<platform::LinuxPaths>(), std::move(system), std::move(workspace),
        std::move(defaults),
        std::make_unique<platform::AppResources>(resources, TestEnv::home() + QStringLiteral("/.local/share/BrindleMac")));
    p->setJunkLocations(std::move(junk));
    p->setHostStatistics(std::move(host));
    p->setPowerSource(std::move(power));
    p->setDriveHealth(std::make_unique<DriveHealth>());
    p->setFileSystems(std::make_unique<FakeFileSystems>());
    p->setAppInventory(std::move(inventory));
    p->setLoginItems(std::move(loginItems));
    // This needs the finished platform object as its argument, so it comes after construction and
    // before p is moved away.
    p->setBrowserProfiles(std::make_unique<platform::LinuxBrowserProfiles>(*p));
    platform::Platform::install(std::move(p));
    return out;
}

} // namespace fake
