/*
 * Builds the fixed list of Xcode and simulator folders under one user's Library, puts the login
 * name into each path and passes it through Paths::resolve(); there is no check here that a folder
 * exists.
 */
#include "platform/macos/GetXcodeJunks.h"

#include "platform/Platform.h"

namespace platform {

QStringList GetXcodeJunks::getXcodeJunks(const Paths& paths, const QString& userName)
{
    // The home is formed from userName, not from paths.homePath(): "ann" gives /Users/ann before
    // resolving.
    const QString h = QStringLiteral("/Users/%1").arg(userName);
    const QStringList folders{
        h + QStringLiteral("/Library/Developer/Xcode/DerivedData"),
        h + QStringLiteral("/Library/Developer/Xcode/Archives"),
        h + QStringLiteral("/Library/Developer/Xcode/Products/"),
        h + QStringLiteral("/Library/Developer/CoreSimulator/Devices/"),
        h + QStringLiteral("/Library/Developer/CoreSimulator/Caches"),
        h + QStringLiteral("/Library/Developer/Xcode/iOS DeviceSupport"),
        h + QStringLiteral("/Library/Developer/Xcode/iOS Device Logs"),
        h + QStringLiteral("/Library/Developer/XCPGDevices/"),
    };
    QStringList resolved;
    for (const QString& f : folders)
        resolved.append(paths.resolve(f));
    return resolved;
}

} // namespace platform
