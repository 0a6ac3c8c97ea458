#pragma once
// The platform layer: every OS facility the rest of the program uses, one interface per concern.
// A flavour (linux/, macos/) fills a Platform with its services; tests replace single services
// with fakes. Services are owned by the Platform; the current Platform is owned process-wide and
// may be read from any thread once installed (install it before starting work threads).

#include "platform/AudioHardware.h"
#include "platform/AppInventory.h"
#include "platform/BrowserProfiles.h"
#include "platform/Authorization.h"
#include "platform/CommandPath.h"
#include "platform/JunkCleanup.h"
#include "platform/JunkLocations.h"
#include "platform/FileSystems.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "platform/DriveHealth.h"
#include "platform/HostStatistics.h"
#include "platform/PowerSource.h"
#include "platform/SystemSwitches.h"
#include "platform/LoginItems.h"
#include "platform/TrashMove.h"

#include <functional>
#include <memory>

namespace platform {

// A four-character code as the classic system queries take it ('sysv', 'sys1', ...).
constexpr quint32 fourCC(const char (&s)[5])
{
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8) |
           quint32(quint8(s[3]));
}

struct RunningApp {
    QString bundleIdentifier; // macOS bundle id; on Linux the executable's file name
    QString name;
    qint64 pid = 0;
    QString executablePath;
    QString iconName{};     // a theme icon name or an icon file; empty when unknown
    qint64 residentBytes = 0; // resident memory of the application's processes; 0 when unknown
    quint64 startTime = 0;  // when the process started, in the system's own unit; tells a reused pid
};

// Where things are. The macOS flavour resolves every absolute path of its tables below a
// system root, so a scan can run against a mounted volume or a fixture tree.
class Paths {
public:
    virtual ~Paths() = default;
    virtual QString resolve(const QString& absolutePath) const = 0;
    virtual QString homePath() const = 0;
    virtual QString tempPath() const = 0;
    // Applications folders of the user, local and network domains, then developer applications.
    virtual QStringList applicationPaths() const = 0;
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual QString userName() const = 0;
    // The classic version query: selector 'sysv' (packed BCD) or 'sys1'/'sys2'/'sys3'.
    // Returns 0 on success, a negative error code otherwise.
    virtual long gestalt(quint32 selector, qint32* value) const = 0;
    // The user's preferred UI languages, first is preferred ("AppleLanguages").
    virtual QStringList preferredLanguages() const = 0;
    // "Dark" in dark appearance, empty otherwise ("AppleInterfaceStyle").
    virtual QString interfaceStyle() const = 0;
    // The desktop's icon theme, where applications' and files' icons are looked up; empty: the
    // toolkit's own choice.
    virtual QString iconThemeName() const { return {}; }
};

class Workspace {
public:
    virtual ~Workspace() = default;
    virtual QList<RunningApp> runningApplications() const = 0;
    // The applications a person started (what a dock would show), in the system's order.
    virtual QList<RunningApp> launchedApplications() const { return runningApplications(); }
    // Ends the application's process at once (SIGKILL); only a process of the current user that is
    // still the one listed. Returns 0 or an errno value (ESRCH when the pid now names another process).
    virtual int forceQuit(const RunningApp& app);
    // Asks the applications to end and returns at once or when they are gone, by the flavour: the
    // default runs "/bin/kill" with each identifier and waits for nothing.
    virtual void closeApplications(const QList<RunningApp>& apps);
    // What the current user's running processes hold: open files and folders, mapped files and
    // working folders, as the system names them (no link in them). Empty when unknown.
    virtual QList<QByteArray> heldPaths() const { return {}; }
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool revealInFileManager(const QString& path) = 0;
};

// The program's own user defaults ("FristLoad", "EraserTimes", ...).
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void synchronize() = 0;
};

// The application's resource folder (property lists, helper executables) and a writable
// per-user data folder for what cannot be written there.
class Resources {
public:
    virtual ~Resources() = default;
    virtual QString resourceDir() const = 0;
    virtual QString userDataDir() const = 0;
    // Whether a resource file may be written in place (installed resources often may not).
    virtual bool isWritable(const QString& path) const;
    QString pathForResource(const QString& name, const QString& type) const;
};

// Emits changed() on the thread that created it whenever the desktop switches light/dark.
class AppearanceWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

class Platform {
public:
    Platform(QString flavour, std::unique_ptr<Paths>, std::unique_ptr<SystemInfo>, std::unique_ptr<Workspace>,
             std::unique_ptr<UserDefaults>, std::unique_ptr<Resources>);
    ~Platform();

    // The installed platform; the native flavour is installed on first use if none was.
    static Platform& current();
    static void install(std::unique_ptr<Platform> platform);

    QString flavour() const { return m_flavour; }
    Paths& paths() const { return *m_paths; }
    SystemInfo& system() const { return *m_system; }
    Workspace& workspace() const { return *m_workspace; }
    UserDefaults& defaults() const { return *m_defaults; }
    Resources& resources() const { return *m_resources; }
    // Until a flavour sets them: the process's PATH, and no administrator rights.
    CommandPath& commands() const { return *m_commands; }
    Authorization& authorization() const { return *m_authorization; }
    JunkLocations& junkLocations() const { return *m_junkLocations; }
    HostStatistics& hostStatistics() const { return *m_hostStatistics; }
    PowerSource& powerSource() const { return *m_powerSource; }
    DriveHealth& driveHealth() const { return *m_driveHealth; }
    FileSystems& fileSystems() const { return *m_fileSystems; }
    // Until a flavour sets it: access granted, no trash emptying.
    JunkCleanup& junkCleanup() const { return *m_junkCleanup; }
    // Until a flavour sets them: no audio device, no settings application.
    AudioHardware& audioHardware() const { return *m_audioHardware; }
    SettingsApplication& settingsApplication() const { return *m_settingsApplication; }
    // Until a flavour sets them: no switch is available.
    SystemSwitches& systemSwitches() const { return *m_systemSwitches; }
    void setSystemSwitches(std::unique_ptr<SystemSwitches> s) { m_systemSwitches = std::move(s); }
    // What software is installed (the uninstaller's inventory); each flavour sets its own.
    AppInventory& appInventory() const { return *m_appInventory; }
    void setAppInventory(std::unique_ptr<AppInventory> a) { m_appInventory = std::move(a); }
    // Until a flavour sets it: an empty list.
    LoginItems& loginItems() const { return *m_loginItems; }
    void setLoginItems(std::unique_ptr<LoginItems> l) { m_loginItems = std::move(l); }
    // Where browsers keep their data; each flavour sets its own.
    BrowserProfiles& browserProfiles() const { return *m_browserProfiles; }
    void setBrowserProfiles(std::unique_ptr<BrowserProfiles> b) { m_browserProfiles = std::move(b); }

    // Where items go that the user keeps in the trash instead of deleting them, worked out at each
    // call (the environment names the folders). Until a flavour sets it: no trash.
    TrashMove::Places trashPlaces() const { return m_trashPlaces ? m_trashPlaces() : TrashMove::Places(); }
    void setTrashPlaces(std::function<TrashMove::Places()> f) { m_trashPlaces = std::move(f); }

    void setPaths(std::unique_ptr<Paths> p) { m_paths = std::move(p); }
    void setSystem(std::unique_ptr<SystemInfo> s) { m_system = std::move(s); }
    void setWorkspace(std::unique_ptr<Workspace> w) { m_workspace = std::move(w); }
    void setDefaults(std::unique_ptr<UserDefaults> d) { m_defaults = std::move(d); }
    void setResources(std::unique_ptr<Resources> r) { m_resources = std::move(r); }
    void setCommands(std::unique_ptr<CommandPath> c) { m_commands = std::move(c); }
    void setAuthorization(std::unique_ptr<Authorization> a) { m_authorization = std::move(a); }
    void setJunkLocations(std::unique_ptr<JunkLocations> j) { m_junkLocations = std::move(j); }
    void setHostStatistics(std::unique_ptr<HostStatistics> h) { m_hostStatistics = std::move(h); }
    void setPowerSource(std::unique_ptr<PowerSource> p) { m_powerSource = std::move(p); }
    void setDriveHealth(std::unique_ptr<DriveHealth> d) { m_driveHealth = std::move(d); }
    void setFileSystems(std::unique_ptr<FileSystems> f) { m_fileSystems = std::move(f); }
    void setJunkCleanup(std::unique_ptr<JunkCleanup> j) { m_junkCleanup = std::move(j); }
    void setAudioHardware(std::unique_ptr<AudioHardware> a) { m_audioHardware = std::move(a); }
    void setSettingsApplication(std::unique_ptr<SettingsApplication> s) { m_settingsApplication = std::move(s); }

    // A new watcher for desktop appearance changes, owned by the caller (never null).
    using WatcherFactory = std::function<std::unique_ptr<AppearanceWatcher>()>;
    std::unique_ptr<AppearanceWatcher> makeAppearanceWatcher() const;
    void setAppearanceWatcherFactory(WatcherFactory f) { m_watcherFactory = std::move(f); }

private:
    QString m_flavour;
    std::unique_ptr<Paths> m_paths;
    std::unique_ptr<SystemInfo> m_system;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Resources> m_resources;
    std::unique_ptr<CommandPath> m_commands;
    std::unique_ptr<Authorization> m_authorization;
    std::unique_ptr<JunkLocations> m_junkLocations;
    std::unique_ptr<HostStatistics> m_hostStatistics;
    std::unique_ptr<PowerSource> m_powerSource;
    std::unique_ptr<DriveHealth> m_driveHealth;
    std::unique_ptr<FileSystems> m_fileSystems;
    std::unique_ptr<JunkCleanup> m_junkCleanup;
    std::unique_ptr<AudioHardware> m_audioHardware;
    std::unique_ptr<SettingsApplication> m_settingsApplication;
    std::unique_ptr<SystemSwitches> m_systemSwitches;
    std::unique_ptr<AppInventory> m_appInventory;
    std::unique_ptr<LoginItems> m_loginItems = std::make_unique<NoLoginItems>();
    std::unique_ptr<BrowserProfiles> m_browserProfiles;
    WatcherFactory m_watcherFactory;
    std::function<TrashMove::Places()> m_trashPlaces;
};

// Shorthand for Platform::current().
inline Platform& current() { return Platform::current(); }

} // namespace platform
