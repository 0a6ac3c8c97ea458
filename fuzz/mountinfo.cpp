// Fuzz target: /proc/self/mountinfo, the lookup of the mount that holds a path, and the mount
// points the disk manager's mount watcher compares.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/LinuxFileSystems.h"
#include "platform/linux/MountInfoWatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<platform::LinuxFileSystems::Mount> mounts = platform::LinuxFileSystems::parseMountInfo(text);
    for (const auto& m : mounts)
        (void)platform::LinuxFileSystems::mountFor(mounts, m.major, m.minor,
                                                   m.mountPoint + QStringLiteral("/x"));
    (void)platform::MountInfoWatcher::mountPoints(text);
    return 0;
}
