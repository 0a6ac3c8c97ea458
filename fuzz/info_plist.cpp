// Fuzz target: an application bundle's Info.plist as the uninstaller's inventory reads it.

#include "base/PlistFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Platform.h"
#include "platform/macos/MacAppInventory.h"
#include "platform/macos/MacPlatform.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    // Built once, on the first input, and after setUp(). The inventory is constructed from *mac,
    // so mac has to come before it.
    static const QString root = fuzz::scratch() + QStringLiteral("/macroot");
    static const std::unique_ptr<platform::Platform> mac = platform::makeMacPlatform(root);
    static const platform::MacAppInventory inventory(*mac);
    const QString bundle = root + QStringLiteral("/Applications/Fuzz.app");
    // Every input replaces the same bundle's Info.plist, so the write must come before describe()
    // reads the bundle.
    fuzz::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                    QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)inventory.describe(bundle);
    return 0;
}
