/*
 * Keeps the process-wide Platform behind a mutex and supplies default behaviour for services a
 * flavour does not override. The constructor gives some services a default; those without one stay
 * null until their setter runs, and their accessors dereference them unchecked, so a flavour must
 * set them first.
 */
#include "platform/Platform.h"

#include "platform/PlatformFactory.h"
#include "platform/UnavailableAuthorization.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <cerrno>

namespace platform {
namespace {
QMutex g_mutex;
std::unique_ptr<Platform> g_current;
} // namespace

QString Resources::pathForResource(const QString& name, const QString& type) const
{
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    return QDir(resourceDir()).filePath(file);
}

bool Resources::isWritable(const QString& path) const
{
    const QFileInfo info(path);
    // A writable file in a read-only folder gives false, and so does a missing file.
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

int Workspace::forceQuit(const RunningApp&) { return ENOTSUP; }

void Workspace::closeApplications(const QList<RunningApp>& apps)
{
    // Without a signal option kill sends SIGTERM, which an application may handle or ignore.
    for (const RunningApp& app : apps)
        QProcess::startDetached(QStringLiteral("/bin/kill"), {QString::asprintf("%d", int(app.pid))});
}

Platform::Platform(QString flavour, std::unique_ptr<Paths> paths, std::unique_ptr<SystemInfo> system,
                   std::unique_ptr<Workspace> workspace, std::unique_ptr<UserDefaults> defaults,
                   std::unique_ptr<Resources> resources)
    : m_flavour(std::move(flavour)), m_paths(std::move(paths)), m_system(std::move(system)),
      m_workspace(std::move(workspace)), m_defaults(std::move(defaults)), m_resources(std::move(resources)),
      m_commands(std::make_unique<CommandPath>()),
      m_authorization(std::make_unique<UnavailableAuthorization>()),
      m_junkCleanup(std::make_unique<NoJunkCleanup>()),
      m_audioHardware(std::make_unique<NoAudioHardware>()),
      m_settingsApplication(std::make_unique<NoSettingsApplication>()),
      m_systemSwitches(std::make_unique<NoSystemSwitches>())
{
}

Platform::~Platform() = default;

Platform& Platform::current()
{
    // The lock is held while the native platform is built, so calling current() during that
    // construction would deadlock.
    QMutexLocker lock(&g_mutex);
    if (!g_current)
        g_current = makeNativePlatform();
    return *g_current;
}

void Platform::install(std::unique_ptr<Platform> platform)
{
    QMutexLocker lock(&g_mutex);
    // This destroys the previous Platform, so references obtained earlier from current() are no
    // longer valid.
    g_current = std::move(platform);
}

std::unique_ptr<AppearanceWatcher> Platform::makeAppearanceWatcher() const
{
    if (m_watcherFactory)
        return m_watcherFactory();
    // The plain watcher never emits changed() by itself, but callers need no null check.
    return std::make_unique<AppearanceWatcher>();
}

} // namespace platform
