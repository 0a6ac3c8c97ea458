/*
 * Picks a Firefox profile folder by its name's ending alone.
 */
#include "platform/BrowserProfiles.h"

#include <QDir>

namespace platform {

QString BrowserProfiles::lastDefaultProfile(const QString& profilesFolder)
{
    QString last;
    const QStringList names =
        QDir(profilesFolder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        // No break, so a later match wins: "a.default" then "b.default" gives "b.default".
        // "x.default-release" does not match.
        if (name.endsWith(QLatin1String(".default")))
            last = name;
    }
    return last.isEmpty() ? QString() : profilesFolder + last;
}

} // namespace platform
