// Fuzz target: the disk manager's volume inventory reading diskutil's property lists. The input
// holds the "list -plist" output, then the "info -plist" outputs handed out in the order the
// inventory asks for them, cut at NUL bytes.

#include "fuzz/FuzzSupport.h"
#include "tools/disk/CVolumeMgr.h"
#include "tools/disk/DiskTimer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    // The one-second busy flag clears at once: every input is a fresh run.
    static const bool immediate = (DiskTimer::setScheduler([](int, std::function<void()> work) { work(); }), true);
    (void)immediate;
    const QList<QByteArray> parts = fuzz::split(data, size, 1);
    qsizetype next = 0;
    CVolumeMgr inventory([&](const QStringList& arguments) {
        if (arguments.value(0) == QLatin1String("list"))
            return parts[0];
        return ++next < parts.size() ? parts[next] : QByteArray();
    });
    (void)inventory.enumDiskVolumesInfo();
    return 0;
}
