/*
 * Maps browser keys to rule families, path templates to absolute paths and running applications to
 * browser keys. The display names double as keys, so the executable table and browserKeys() must
 * spell them identically. Choosing a Firefox profile reads profiles.ini, hands its text to a
 * parser that touches no files, and falls back to lastDefaultProfile when the answer names no
 * existing folder. No result is kept between calls, so the environment and profiles.ini are
 * consulted afresh.
 */
#include "platform/linux/LinuxBrowserProfiles.h"

#include "platform/linux/SysFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace platform {
namespace {

const QString kChrome = QStringLiteral("Google Chrome");

// Executable file names of each browser (the launched application's identifier).
const QHash<QString, QString>& browserOfExecutable()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("chrome"), kChrome},
        {QStringLiteral("google-chrome"), kChrome},
        {QStringLiteral("chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("chromium-browser"), QStringLiteral("Chromium")},
        {QStringLiteral("brave"), QStringLiteral("Brave")},
        {QStringLiteral("brave-browser"), QStringLiteral("Brave")},
        {QStringLiteral("msedge"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("vivaldi-bin"), QStringLiteral("Vivaldi")},
        {QStringLiteral("vivaldi"), QStringLiteral("Vivaldi")},
        {QStringLiteral("opera"), QStringLiteral("Opera")},
        {QStringLiteral("firefox"), QStringLiteral("Firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("Firefox")},
        {QStringLiteral("firefox-bin"), QStringLiteral("Firefox")},
    };
    return table;
}

// An unset variable reads as an empty string, which is not absolute, so the fallback applies to it
// as well as to a relative value: home /home/u and "/.config" give /home/u/.config.
QString xdgFolder(const char* variable, const QString& home, const char* fallback)
{
    const QString set = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(set) ? set : home + QLatin1String(fallback);
}

bool hasDotComponent(const QString& path)
{
    // Compares whole components: "../x" is caught, while a name such as "a..b" passes.
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".")) || parts.contains(QStringLiteral(".."));
}

} // namespace

QStringList LinuxBrowserProfiles::browserKeys() const
{
    return {kChrome,
            QStringLiteral("Firefox"),
            QStringLiteral("Opera"),
            QStringLiteral("Chromium"),
            QStringLiteral("Brave"),
            QStringLiteral("Microsoft Edge"),
            QStringLiteral("Vivaldi")};
}

QString LinuxBrowserProfiles::ruleFamily(const QString& key, const QString&) const
{
    if (key == QLatin1String("Firefox") || key == QLatin1String("Opera"))
        return key;
    // Chromium relatives share one family, so "Brave" gives "Google Chrome"; a key outside the
    // list gives an empty string.
    return browserKeys().contains(key) ? kChrome : QString();
}

QString LinuxBrowserProfiles::resolveTemplate(const QString& pathTemplate) const
{
    const QString home = m_platform.paths().homePath();
    struct Prefix {
        QLatin1String text;
        QString folder;
    };
    // Each prefix includes its slash, so "~other/x" does not match "~/". The slash is cut off with
    // the prefix and put back when joining: "$XDG_CACHE_HOME/a" with the variable unset becomes
    // /home/u/.cache/a.
    const Prefix prefixes[] = {
        {QLatin1String("~/"), home},
        {QLatin1String("$XDG_CONFIG_HOME/"), xdgFolder("XDG_CONFIG_HOME", home, "/.config")},
        {QLatin1String("$XDG_CACHE_HOME/"), xdgFolder("XDG_CACHE_HOME", home, "/.cache")},
    };
    for (const Prefix& p : prefixes) {
        if (pathTemplate.startsWith(p.text))
            return p.folder + QLatin1Char('/') + pathTemplate.mid(p.text.size());
    }
    return QDir::isAbsolutePath(pathTemplate) ? pathTemplate : QString();
}

QString LinuxBrowserProfiles::defaultProfileInIni(const QByteArray& iniText)
{
    // path and flagged describe the section being read; flaggedPath and installDefault last for
    // the whole text. Path= and Default= may come in either order, so a profile is judged only
    // when its section ends.
    QString section, installDefault, flaggedPath, path;
    bool flagged = false;
    auto endSection = [&] {
        if (section.startsWith(QLatin1String("Profile")) && flagged && flaggedPath.isEmpty())
            flaggedPath = path;
        path.clear();
        flagged = false;
    };
    for (const QByteArray& raw : iniText.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            endSection();
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        // Default= holds a path in an Install section but a 1 flag in a profile section, so the
        // section name has to be tested first. The first non-empty Install value wins.
        if (section.startsWith(QLatin1String("Install")) && key == QLatin1String("Default") &&
            installDefault.isEmpty())
            installDefault = value;
        else if (key == QLatin1String("Path"))
            path = value;
        else if (key == QLatin1String("Default") && value == QLatin1String("1"))
            flagged = true;
    }
    // No header follows the last section, so without this call a default profile at the end of the
    // text would be lost.
    endSection();
    return installDefault.isEmpty() ? flaggedPath : installDefault;
}

QString LinuxBrowserProfiles::firefoxProfile(const QString& profilesFolder) const
{
    // The cache folder has no profiles.ini of its own: its profiles mirror the main folder's.
    const QString mainFolder = m_platform.paths().homePath() + QStringLiteral("/.mozilla/firefox/");
    QString chosen;
    // The first file that can be read decides, even if it names no default. The folder is joined
    // without a separator, so profilesFolder must end in a slash.
    for (const QString& folder : {profilesFolder, mainFolder}) {
        if (const auto ini = SysFile::read(QFile::encodeName(folder + QStringLiteral("profiles.ini")))) {
            chosen = defaultProfileInIni(*ini);
            break;
        }
    }
    if (!chosen.isEmpty() && !hasDotComponent(chosen)) {
        // A relative value is joined to the folder asked for, not to the one whose profiles.ini
        // was read; that is how a cache folder gets the matching profile.
        const QString profile = QDir::isAbsolutePath(chosen) ? chosen : profilesFolder + chosen;
        if (QFileInfo(profile).isDir())
            return profile;
    }
    return lastDefaultProfile(profilesFolder); // no usable profiles.ini
}

QString LinuxBrowserProfiles::runningBrowserKey(const RunningApp& app) const
{
    return browserOfExecutable().value(app.bundleIdentifier);
}

bool LinuxBrowserProfiles::isInstanceOf(const RunningApp& app, const QString& key, const QString&) const
{
    // Without the empty check, an unknown application, whose key is empty, would match an empty
    // key.
    return !key.isEmpty() && runningBrowserKey(app) == key;
}

} // namespace platform
