// Fuzz target: The dpkg status file, "dpkg-query -S" lines and the "apt-get -s remove" simulation.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/DpkgDatabase.h"
#include "platform/linux/LinuxAppInventory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::DpkgDatabase db = platform::DpkgDatabase::parse(text);
    (void)db.isSystemPackage(QStringLiteral("bash"));
    (void)platform::DpkgDatabase::parseOwners(text);
    (void)platform::LinuxAppInventory::parseSimulation(text);
    return 0;
}
