#pragma once
// The uninstaller's inventory on a Mac: bundles in the standard folders below the system root,
// their Info.plist (XML or binary), and the Library folders where applications leave files.
// Everything is removed as files; there is no installer to ask.

#include "platform/AppInventory.h"

namespace platform {

class Platform;

class MacAppInventory : public AppInventory {
public:
    explicit MacAppInventory(const Platform& platform) : m_platform(platform) {}

    QStringList segmentPaths(int segment) const override;
    void walk(int segment, const QString& folder, WalkState& state, const Found& found) const override;
    InstalledItem describe(const QString& path) const override;
    QStringList relatedFolders(RelatedKind kind) const override;
    QStringList protectedFolders() const override;

    // The widget and plug-in folders, in walking order.
    QStringList widgetPaths() const;
    QStringList pluginPaths() const;

private:
    QString home() const;
    QString root(const QString& absolutePath) const;

    const Platform& m_platform;
};

} // namespace platform
