/*
 * Chooses between the Linux and the macOS platform, either by the build target or by a flavour
 * name with an optional system root. The argument reader only collects the two option values and
 * passes them to makePlatform, which checks that they go together and calls the matching builder.
 * Failures travel back as null, with a message when the caller gave a string to hold it.
 */
#include "platform/PlatformFactory.h"

#include "platform/linux/LinuxPlatform.h"
#include "platform/macos/MacPlatform.h"

#include <QFileInfo>

namespace platform {

std::unique_ptr<Platform> makeNativePlatform()
{
#ifdef Q_OS_MACOS
    return makeMacPlatform(QStringLiteral("/"));
#else
    return makeLinuxPlatform();
#endif
}

std::unique_ptr<Platform> makePlatform(const QString& flavour, const QString& sysroot, QString* error)
{
    if (!sysroot.isEmpty() && !QFileInfo(sysroot).isDir()) {
        if (error)
            *error = QStringLiteral("--sysroot: not a folder: %1").arg(sysroot);
        return nullptr;
    }
    if (flavour.isEmpty()) {
        if (sysroot.isEmpty())
            return makeNativePlatform();
        return makeMacPlatform(sysroot); // a system root only means something to the macOS tables
    }
    if (flavour == QLatin1String("macos"))
        return makeMacPlatform(sysroot.isEmpty() ? QStringLiteral("/") : sysroot);
    if (flavour == QLatin1String("linux")) {
        if (!sysroot.isEmpty()) {
            if (error)
                *error = QStringLiteral("--sysroot applies to --platform macos only");
            return nullptr;
        }
        return makeLinuxPlatform();
    }
    if (error)
        *error = QStringLiteral("--platform: unknown flavour '%1' (linux or macos)").arg(flavour);
    return nullptr;
}

std::unique_ptr<Platform> makePlatformFromArguments(const QStringList& arguments, QString* error)
{
    QString flavour, sysroot;
    // Starts at 1 because element 0 is the program name. A repeated option overwrites the earlier
    // value, so the last one counts.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Handles both "--sysroot DIR" and "--sysroot=DIR"; the first form also moves i past the
        // value. An argument that is not this option still gives true, and false means only that
        // the value is missing.
        auto takeValue = [&](const QString& option, QString* out) -> bool {
            if (a == option) {
                if (i + 1 >= arguments.size()) {
                    if (error)
                        *error = option + QStringLiteral(": missing value");
                    return false;
                }
                *out = arguments[++i];
            } else if (a.startsWith(option + QLatin1Char('='))) {
                *out = a.mid(option.size() + 1);
            }
            return true;
        };
        if (!takeValue(QStringLiteral("--platform"), &flavour) || !takeValue(QStringLiteral("--sysroot"), &sysroot))
            return nullptr;
    }
    return makePlatform(flavour, sysroot, error);
}

} // namespace platform
