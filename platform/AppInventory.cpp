/*
 * Supplies the answers for items without an installer to ask: the size is measured on disk,
 * nothing else goes along with a removal, and removal through an installer fails.
 */
#include "platform/AppInventory.h"

#include "base/TreeSize.h"

#include <QFile>

namespace platform {

QString installerKind(Installer installer)
{
    switch (installer) {
    case Installer::Deb:
        return QStringLiteral("deb");
    case Installer::Flatpak:
        return QStringLiteral("flatpak");
    case Installer::FlatpakUser:
        return QStringLiteral("flatpak-user");
    case Installer::Snap:
        return QStringLiteral("snap");
    case Installer::None:
        break;
    }
    return QStringLiteral("bundle");
}

quint64 AppInventory::sizeOf(const InstalledItem& item) const
{
    // Zero counts as a known size; only a negative value leads to measuring.
    if (item.knownBytes >= 0)
        return quint64(item.knownBytes);
    // sizePaths replaces path rather than adding to it, so path must be listed there to be
    // counted.
    const QStringList paths = item.sizePaths.isEmpty() ? QStringList{item.path} : item.sizePaths;
    quint64 total = 0;
    for (const QString& p : paths)
        total += TreeSize::measure(QFile::encodeName(p)).bytes;
    return total;
}

QStringList AppInventory::removalTakesAlso(const InstalledItem&, bool* ok) const
{
    if (ok)
        *ok = true;
    return {};
}

bool AppInventory::removeWithInstaller(const InstalledItem&, QString* error) const
{
    if (error)
        *error = QStringLiteral("no installer");
    return false;
}

} // namespace platform
