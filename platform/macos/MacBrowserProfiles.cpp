/*
 * Matches application names to browser keys and rule families, and turns path templates into real
 * paths with the platform's login name and path resolver.
 */
#include "platform/macos/MacBrowserProfiles.h"

namespace platform {

QStringList MacBrowserProfiles::browserKeys() const
{
    return {QStringLiteral("Safari"), QStringLiteral("Google Chrome"), QStringLiteral("Firefox"),
            QStringLiteral("Opera")};
}

QString MacBrowserProfiles::ruleFamily(const QString&, const QString& name) const
{
    // The first family contained in the name wins: "Firefox Cache" gives "Firefox", an unmatched
    // name an empty string.
    for (const char* family : {"Google Chrome", "Firefox", "Opera", "Safari"}) {
        if (name.contains(QLatin1String(family)))
            return QLatin1String(family);
    }
    return QString();
}

QString MacBrowserProfiles::resolveTemplate(const QString& pathTemplate) const
{
    QString path = pathTemplate;
    path.replace(QLatin1String("%@"), m_platform.system().userName());
    return m_platform.paths().resolve(path);
}

QString MacBrowserProfiles::runningBrowserKey(const RunningApp& app) const
{
    // Safari matches as part of a name; the others must match exactly, so "Opera Beta" gives an
    // empty string.
    if (app.name.contains(QLatin1String("Safari")))
        return QStringLiteral("Safari");
    for (const char* key : {"Google Chrome", "Opera", "Firefox"}) {
        if (app.name == QLatin1String(key))
            return QLatin1String(key);
    }
    return QString();
}

} // namespace platform
