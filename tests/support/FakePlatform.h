#pragma once
// Fake platform services for tests, and a platform built from them.

#include "platform/Platform.h"
#include "tests/support/FakeLoginItems.h"

#include <QMap>

#include <functional>

namespace fake {

class SystemInfo : public platform::SystemInfo {
public:
    QString user = QStringLiteral("tester");
    QMap<quint32, qint32> gestaltAnswers; // selector -> value; a missing selector fails
    long gestaltError = -5551;
    QStringList languages{QStringLiteral("en")};
    QString style;
    QString iconTheme;

    QString userName() const override { return user; }
    long gestalt(quint32 selector, qint32* value) const override;
    QStringList preferredLanguages() const override { return languages; }
    QString interfaceStyle() const override { return style; }
    QString iconThemeName() const override { return iconTheme; }
};

class Workspace : public platform::Workspace {
public:
    QList<platform::RunningApp> apps;
    QList<platform::RunningApp> launched; // what launchedApplications() gives
    QList<qint64> forceQuitPids;          // every forceQuit, in order
    int forceQuitResult = 0;
    QList<QUrl> openedUrls;
    QStringList revealed;
    QList<qint64> closedPids; // every closeApplications, in order
    std::function<void(const QList<platform::RunningApp>&)> onClose; // e.g. the real closing

    QList<platform::RunningApp> runningApplications() const override { return apps; }
    QList<platform::RunningApp> launchedApplications() const override { return launched; }
    int forceQuit(const platform::RunningApp& app) override
    {
        forceQuitPids.append(app.pid);
        return forceQuitResult;
    }
    void closeApplications(const QList<platform::RunningApp>& list) override
    {
        for (const platform::RunningApp& app : list)
            closedPids.append(app.pid);
        if (onClose)
            onClose(list);
    }
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }
    bool revealInFileManager(const QString& path) override
    {
        revealed.append(path);
        return true;
    }
};

// Counters handed out as they are set; a failed read when unset.
class HostStatistics : public platform::HostStatistics {
public:
    QVector<platform::ProcessorTicks> ticks;
    platform::MemoryCounters memory;
    bool processorLoadInfo(QVector<platform::ProcessorTicks>* out) const override
    {
        *out = ticks;
        return !ticks.isEmpty();
    }
    platform::MemoryCounters memoryCounters() const override { return memory; }
};

class PowerSource : public platform::PowerSource {
public:
    QString report;
    QString batteryReport() const override { return report; }
};

// No drive at all.
class DriveHealth : public platform::DriveHealth {
public:
    std::unique_ptr<platform::SmartDrive> matchBsdName(const QString&) override { return nullptr; }
    std::unique_ptr<platform::SmartDrive> entryFromPath(const QString&) override { return nullptr; }
};

class UserDefaults : public platform::UserDefaults {
public:
    QVariantMap values;
    int syncCount = 0;
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& v) override { values.insert(key, v); }
    void synchronize() override { ++syncCount; }
};

// Junk locations set by the test, per category index; none by default.
class JunkLocations : public platform::JunkLocations {
public:
    QMap<int, QList<platform::JunkLocation>> categories;
    void folderPath(int index, QList<platform::JunkLocation>& array) const override
    {
        array += categories.value(index);
    }
};

// The uninstaller's inventory as a test sets it: items per folder, related folders per kind,
// protected folders; installer simulations and removals answered from tables and recorded.
class AppInventory : public platform::AppInventory {
public:
    QStringList segments[3];
    QHash<QString, QList<platform::InstalledItem>> itemsByFolder;
    QHash<int, QStringList> related; // by RelatedKind
    QStringList protectedList;
    QHash<QString, QStringList> takesAlso; // package -> other packages its removal takes
    QStringList unknownRemovals;           // packages whose simulation fails
    QStringList installerRemovals;         // every package removed, in order
    bool installerSucceeds = true;

    QStringList segmentPaths(int segment) const override { return segment >= 0 && segment < 3 ? segments[segment] : QStringList(); }
    void walk(int, const QString& folder, platform::WalkState&, const Found& found) const override
    {
        for (const platform::InstalledItem& item : itemsByFolder.value(folder))
            found(item);
    }
    platform::InstalledItem describe(const QString& path) const override
    {
        platform::InstalledItem item;
        item.path = path;
        item.name = path.section(QLatin1Char('/'), -1);
        return item;
    }
    QStringList relatedFolders(platform::RelatedKind kind) const override { return related.value(int(kind)); }
    QStringList protectedFolders() const override { return protectedList; }
    QStringList removalTakesAlso(const platform::InstalledItem& item, bool* ok) const override
    {
        *ok = !unknownRemovals.contains(item.package);
        return takesAlso.value(item.package);
    }
    bool removeWithInstaller(const platform::InstalledItem& item, QString*) const override
    {
        const_cast<AppInventory*>(this)->installerRemovals << item.package;
        return installerSucceeds;
    }
};

// Installs a Linux-shaped platform whose system, workspace and defaults are fakes, with the
// resources in resourceDir (the build's resource folder when empty) and user data in the test home.
// The returned pointers stay valid until the next install.
struct Installed {
    SystemInfo* system;
    Workspace* workspace;
    UserDefaults* defaults;
    JunkLocations* junkLocations;
    HostStatistics* hostStatistics;
    PowerSource* powerSource;
    AppInventory* appInventory;
    FakeLoginItems* loginItems;
};
Installed installPlatform(const QString& resourceDir = QString());

// This test binary's own copy of the build's resource folder (plists copied, the rest linked), so
// that nothing a test does writes into the build tree.
QString isolatedResourceDir();

} // namespace fake
