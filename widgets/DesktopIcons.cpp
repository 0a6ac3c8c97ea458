/*
 * Finds icons for applications and files through QIcon's theme lookup, stepping to a more general
 * source while the result is null. install() sets the process-wide search paths and theme name
 * that the lookups read, so it has to run before them. appIcon() can fall back to fileIcon(),
 * which checks the disk and passes a name and kind to iconForName(), where results are cached.
 */
#include "widgets/DesktopIcons.h"

#include "platform/Platform.h"
#include "widgets/ImageLib.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace DesktopIcons {

void install()
{
    QStringList iconPaths, pixmapPaths;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        iconPaths << dir + QStringLiteral("/icons");
        pixmapPaths << dir + QStringLiteral("/pixmaps");
    }
    // The user's own folder goes first so that it is searched first; removeDuplicates() keeps the
    // first occurrence and so this order.
    iconPaths.prepend(QDir::homePath() + QStringLiteral("/.icons"));
    iconPaths.removeDuplicates();
    pixmapPaths.removeDuplicates();
    QIcon::setThemeSearchPaths(iconPaths);
    QIcon::setFallbackSearchPaths(pixmapPaths);
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    QString theme = platform::current().system().iconThemeName();
    if (theme.isEmpty())
        theme = QIcon::themeName();
    QIcon::setThemeName(theme.isEmpty() ? QStringLiteral("hicolor") : theme);
}

QIcon appIcon(const QString& iconName, const QString& path)
{
    QIcon icon;
    // A QIcon made from a missing file is not null, so without the existence check the fallbacks
    // below would be skipped.
    if (QFileInfo(iconName).isAbsolute()) {
        if (QFileInfo::exists(iconName))
            icon = QIcon(iconName);
    } else if (!iconName.isEmpty()) {
        // Icon= names sometimes carry the file's extension.
        icon = QIcon::fromTheme(iconName);
        // The whole name is tried first because a dot may belong to it: "viewer.png" is retried as
        // "viewer", but "org.example.Viewer" is cut only if the theme lacks it.
        if (icon.isNull() && iconName.contains(QLatin1Char('.')))
            icon = QIcon::fromTheme(QFileInfo(iconName).completeBaseName());
    }
    if (icon.isNull() && !path.isEmpty())
        icon = fileIcon(path);
    if (icon.isNull())
        icon = ImageLib::icon(QStringLiteral("ic_app"));
    return icon;
}

QIcon fileIcon(const QString& path)
{
    const QFileInfo info(path);
    // isDir() follows links, so the second test is what keeps a link to a folder from getting the
    // folder icon.
    return iconForName(info.fileName(), info.isDir() && !info.isSymLink());
}

QIcon iconForName(const QString& fileName, bool isDirectory)
{
    // One lookup per type: lists of many files share a handful of icons.
    static QHash<QString, QIcon> cache;
    static const QMimeDatabase mimes;
    const QMimeType type = isDirectory ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                       : mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // The theme is part of the key, as in "hicolor/text/plain", so icons cached under one theme
    // are not returned under another.
    const QString key = QIcon::themeName() + QLatin1Char('/') + type.name();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // From specific to generic: for text/plain the theme is asked for "text-plain", then
    // "text-x-generic".
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) {
        static const QFileIconProvider provider;
        icon =
            provider.icon(isDirectory ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    }
    // Fallback icons are stored too, so a type the theme lacks is not searched for again.
    cache.insert(key, icon);
    return icon;
}

} // namespace DesktopIcons
