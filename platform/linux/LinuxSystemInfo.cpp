/*
 * Answers questions about the user and the system from the environment, Qt's locale and the
 * desktop's appearance settings. Nothing is cached here, so a call reflects the state at that
 * moment.
 */
#include "platform/linux/LinuxSystemInfo.h"

#include "platform/linux/PortalAppearanceWatcher.h"

#include <QLocale>

namespace platform {

namespace {
constexpr long kUndefinedSelector = -5551;
} // namespace

QString LinuxSystemInfo::userName() const { return qEnvironmentVariable("USER"); }

// Writes *value only for the three known selectors; with another one it stays untouched and the
// error code is returned.
long LinuxSystemInfo::gestalt(quint32 selector, qint32* value) const
{
    // No packed form: the packed version cannot express a major release above 10.
    if (selector == fourCC("sys1"))
        *value = kMajor;
    else if (selector == fourCC("sys2"))
        *value = kMinor;
    else if (selector == fourCC("sys3"))
        *value = kBugFix;
    else
        return kUndefinedSelector;
    return 0;
}

QStringList LinuxSystemInfo::preferredLanguages() const { return QLocale::system().uiLanguages(); }

QString LinuxSystemInfo::interfaceStyle() const
{
    // An empty string stands for light as well as for no stated preference.
    return PortalAppearanceWatcher::readColorScheme() == PortalAppearanceWatcher::Dark ? QStringLiteral("Dark")
                                                                                        : QString();
}

QString LinuxSystemInfo::iconThemeName() const
{
    return PortalAppearanceWatcher::readIconTheme();
}

} // namespace platform
