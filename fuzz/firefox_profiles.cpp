// Fuzz target: a Firefox profiles.ini, and the profile folder the browser cleaner takes from it.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/LinuxBrowserProfiles.h"
#include "platform/linux/LinuxPlatform.h"

#include <QDir>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    static const std::unique_ptr<platform::Platform> system = platform::makeLinuxPlatform();
    static const platform::LinuxBrowserProfiles profiles(*system);
    static const QString folder = [] {
        const QString f = fuzz::scratch() + QStringLiteral("/home/.mozilla/firefox/");
        for (const char* p : {"a.default", "b.default-release"})
            QDir().mkpath(f + QLatin1String(p));
        return f;
    }();
    const QByteArray ini(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)platform::LinuxBrowserProfiles::defaultProfileInIni(ini);
    fuzz::writeFile(folder + QStringLiteral("profiles.ini"), ini);
    const QString chosen = profiles.firefoxProfile(folder);
    // Whatever the file says, the cleaner never gets a path that climbs out with "..".
    if (chosen.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        abort();
    return 0;
}
