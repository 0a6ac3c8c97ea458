/*
 * Answers questions about the Mac from property lists below the system root, reading the files
 * anew on each query. Version queries parse one file, while language and appearance share a lookup
 * that tries the user's preferences before the machine's.
 */
#include "platform/macos/MacSystemInfo.h"

#include "base/PlistFile.h"
#include "platform/macos/MacPaths.h"

#include <QLocale>

namespace platform {
namespace {

constexpr long kUnknownErr = -5550;
constexpr long kUndefinedSelector = -5551;

} // namespace

QString MacSystemInfo::userName() const { return qEnvironmentVariable("USER"); }

long MacSystemInfo::gestalt(quint32 selector, qint32* value) const
{
    const QVariantMap sv =
        PlistFile::readDictionary(m_paths.resolve(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist")));
    const QStringList parts = sv.value(QStringLiteral("ProductVersion")).toString().split(QLatin1Char('.'));
    bool ok = false;
    const int major = parts.value(0).toInt(&ok);
    // Without a numeric major version the call fails and *value is left unwritten. Missing later
    // parts count as 0, so "11" reads as 11.0.0.
    if (!ok)
        return kUnknownErr;
    const int minor = parts.value(1).toInt();
    const int bugFix = parts.value(2).toInt();
    // Version 10.15.7 packs to 0x1097, the minor 15 being capped at 9; 11.2 packs to 0x1120.
    if (selector == fourCC("sysv")) {
        // Packed BCD of the classic query, which saturates at 9 per digit.
        *value = ((major / 10) << 12) | ((major % 10) << 8) | (qMin(minor, 9) << 4) | qMin(bugFix, 9);
    } else if (selector == fourCC("sys1")) {
        *value = major;
    } else if (selector == fourCC("sys2")) {
        *value = minor;
    } else if (selector == fourCC("sys3")) {
        *value = bugFix;
    } else {
        return kUndefinedSelector;
    }
    return 0;
}

QVariant MacSystemInfo::globalPreference(const QString& key) const
{
    const QString user = m_paths.homePath() + QStringLiteral("/Library/Preferences/.GlobalPreferences.plist");
    const QString local = m_paths.resolve(QStringLiteral("/Library/Preferences/.GlobalPreferences.plist"));
    // The first file that holds the key wins, even if its value is empty.
    for (const QString& file : {user, local}) {
        const QVariantMap prefs = PlistFile::readDictionary(file);
        if (prefs.contains(key))
            return prefs.value(key);
    }
    return {};
}

QStringList MacSystemInfo::preferredLanguages() const
{
    const QStringList langs = globalPreference(QStringLiteral("AppleLanguages")).toStringList();
    // Without a recorded list, the languages of the running system are used.
    return langs.isEmpty() ? QLocale::system().uiLanguages() : langs;
}

QString MacSystemInfo::interfaceStyle() const { return globalPreference(QStringLiteral("AppleInterfaceStyle")).toString(); }

} // namespace platform
