// Fuzz target: /proc/self/mountinfo, and the lookup of the mount that holds a path.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/LinuxFileSystems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<platform::LinuxFileSystems::Mount> mounts = platform::LinuxFileSystems::parseMountInfo(text);
    for (const auto& m : mounts)
        (void)platform::LinuxFileSystems::mountFor(mounts, m.major, m.minor,
                                                   m.mountPoint + QStringLiteral("/x"));
    return 0;
}
