/*
 * Reads and flips desktop switches over several channels: the gsettings program for stored keys,
 * blocking session bus calls for the screen saver, sleep inhibition and the portal, and BlueZ or
 * rfkill for Bluetooth, which is only read and watched here. GSettings access starts with
 * findSchema, whose result goes to get or set; both accept a schema that was not found, so callers
 * can chain them unchecked. The schema cache and the table of held inhibitions are shared state,
 * each under its own mutex, and neither mutex is held during a slow call.
 */
#include "platform/linux/LinuxSystemSwitches.h"

#include "base/Log.h"
#include "platform/Platform.h"
#include "platform/RunProgram.h"
#include "platform/linux/BluezAdapter.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>

namespace platform {
namespace {

const QString kInterfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString kNotificationsSchema = QStringLiteral("org.gnome.desktop.notifications");
const QString kColorSchema = QStringLiteral("org.gnome.settings-daemon.plugins.color");
// This name and the session manager's below serve both as bus name and as interface name, so calls
// pass the same constant twice.
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kSessionManager = QStringLiteral("org.gnome.SessionManager");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Milliseconds: a service that does not answer can hold up the calling thread for 5 seconds per
// call.
constexpr int kBusTimeoutMs = 5000;

// A candidate matches only if its schema has all the keys. The uuids name the extension folders to
// search as well; an empty list leaves just the default schema path.
struct DesktopIconSchema {
    const char* id;
    QStringList keys;
    QStringList uuids;
};

// Desktops whose icons are drawn by an extension or a file manager with GSettings keys.
const QList<DesktopIconSchema>& desktopIconSchemas()
{
    // The order is the preference: desktopIconsSchema takes the first entry that is installed.
    static const QList<DesktopIconSchema> table = {
        {"org.gnome.shell.extensions.ding",
         {"show-home", "show-trash", "show-volumes"},
         {"ding@rastersoft.com"}},
        {"org.gnome.shell.extensions.desktop-icons",
         {"show-home", "show-trash", "show-mount"},
         {"desktop-icons@csoriano"}},
        {"org.nemo.desktop",
         {"computer-icon-visible", "home-icon-visible", "trash-icon-visible", "volumes-visible",
          "network-icon-visible"},
         {}},
    };
    return table;
}

// Both extensions use the dash-to-dock schema id, so dockSchema looks for one schema in either
// one's folder.
const QStringList kDockUuids = {QStringLiteral("dash-to-dock@micxgx.gmail.com"),
                                QStringLiteral("ubuntu-dock@ubuntu.com")};

// With an empty address the process-wide connection is returned and *name stays empty, which tells
// the destructor not to close it. Any other address opens a private connection.
QDBusConnection openBus(const QString& address, QDBusConnection::BusType type, QString* name)
{
    // Qt identifies connections by name, so each private one needs its own: brindle-switches-0,
    // brindle-switches-1 and so on. Atomic, because objects may be built on different threads.
    static std::atomic<int> serial{0};
    if (address.isEmpty())
        return type == QDBusConnection::SessionBus ? QDBusConnection::sessionBus()
                                                   : QDBusConnection::systemBus();
    *name = QStringLiteral("brindle-switches-%1").arg(serial++);
    return QDBusConnection::connectToBus(address, *name);
}

// Folders where a shell extension keeps its compiled schemas, the user's first.
QStringList extensionSchemaDirs(const QString& uuid)
{
    QStringList dirs;
    QStringList roots{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    const QString dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    // Empty parts are dropped: "/a::/b" gives /a and /b, not a root that would turn into
    // /gnome-shell at the top of the file system.
    roots += dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& root : roots) {
        const QString dir =
            root + QStringLiteral("/gnome-shell/extensions/") + uuid + QStringLiteral("/schemas");
        // gsettings reads the compiled file, so a folder holding only the XML sources is of no
        // use.
        if (QFileInfo::exists(dir + QStringLiteral("/gschemas.compiled")))
            dirs << dir;
    }
    return dirs;
}

bool isTrue(const std::optional<QString>& value)
{
    return value && *value == QLatin1String("true");
}

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// openBus writes through the name pointers while the connections are being initialised, so the
// class must declare each name before its connection.
LinuxSystemSwitches::LinuxSystemSwitches(const Platform& platform, const QString& sessionBusAddress,
                                         const QString& systemBusAddress)
    : m_platform(platform),
      m_session(openBus(sessionBusAddress, QDBusConnection::SessionBus, &m_sessionName)),
      m_system(openBus(systemBusAddress, QDBusConnection::SystemBus, &m_systemName))
{
    // The empty object path subscribes to every BlueZ object, whichever adapter is in use;
    // onBluetoothProperties does the filtering. Without a system bus no change signals arrive.
    if (m_system.isConnected())
        m_system.connect(QStringLiteral("org.bluez"), QString(), kProperties,
                         QStringLiteral("PropertiesChanged"), this,
                         SLOT(onBluetoothProperties(QString, QVariantMap, QStringList)));
}

LinuxSystemSwitches::~LinuxSystemSwitches()
{
    // The services drop a connection's inhibitions when it closes; while the application still
    // runs, say so plainly (at static destruction the bus machinery may be gone already).
    if (QCoreApplication::instance()) {
        // A copy of the keys, because allowDisplaySleep removes entries from the table during the
        // loop.
        const QList<quint32> held = m_inhibitions.keys();
        for (quint32 id : held)
            allowDisplaySleep(id);
    }
    // Only a private connection has a name. The shared session and system connections stay open
    // for the rest of the process.
    if (!m_sessionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_sessionName);
    if (!m_systemName.isEmpty())
        QDBusConnection::disconnectFromBus(m_systemName);
}

// --- GSettings -----------------------------------------------------------------------------------

LinuxSystemSwitches::Schema LinuxSystemSwitches::findSchema(const QString& id, const QStringList& keys,
                                                            const QStringList& extensionUuids) const
{
    // Example: "org.gtk.Settings.FileChooser|show-hidden". The uuids are not part of the key, so
    // one id with the same keys must always be asked for with the same uuids.
    const QString cacheKey = id + QLatin1Char('|') + keys.join(QLatin1Char(','));
    {
        // The inner block releases the lock before gsettings runs. Two threads may then search for
        // the same schema at once, which costs time but does no harm, as the later insert just
        // replaces the earlier.
        QMutexLocker lock(&m_cacheMutex);
        const auto it = m_schemaCache.constFind(cacheKey);
        if (it != m_schemaCache.constEnd())
            return *it;
    }
    // The empty first entry stands for the default schema path; it is tried without --schemadir
    // before the extension folders.
    QStringList dirs{QString()};
    for (const QString& uuid : extensionUuids)
        dirs += extensionSchemaDirs(uuid);
    Schema found;
    for (const QString& dir : dirs) {
        QStringList args;
        if (!dir.isEmpty())
            args << QStringLiteral("--schemadir") << dir;
        args << QStringLiteral("list-keys") << id;
        const ProgramResult r = runProgram(QStringLiteral("gsettings"), args);
        if (!r.succeeded())
            continue;
        // Whole lines are compared, so a key that merely contains the wanted name does not match.
        const QStringList present = QString::fromUtf8(r.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        bool all = true;
        for (const QString& key : keys)
            all = all && present.contains(key);
        if (all) {
            found = Schema{dir, id, true};
            break;
        }
    }
    // Failures are cached too: a schema missing at the first lookup stays missing for the life of
    // this object.
    QMutexLocker lock(&m_cacheMutex);
    m_schemaCache.insert(cacheKey, found);
    return found;
}

// Nothing is returned when the schema is missing or gsettings fails, so callers can tell
// "unreadable" from "false".
std::optional<QString> LinuxSystemSwitches::get(const Schema& schema, const QString& key) const
{
    if (!schema.found)
        return std::nullopt;
    QStringList args;
    if (!schema.schemaDir.isEmpty())
        args << QStringLiteral("--schemadir") << schema.schemaDir;
    args << QStringLiteral("get") << schema.id << key;
    const ProgramResult r = runProgram(QStringLiteral("gsettings"), args);
    if (!r.succeeded())
        return std::nullopt;
    QString value = QString::fromUtf8(r.output).trimmed();
    // gsettings prints strings in quotes: 'prefer-dark' becomes prefer-dark, while true passes
    // unchanged. The size test keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// A missing schema fails silently; a write that gsettings refuses is logged with its error text.
bool LinuxSystemSwitches::set(const Schema& schema, const QString& key, const QString& value) const
{
    if (!schema.found)
        return false;
    QStringList args;
    if (!schema.schemaDir.isEmpty())
        args << QStringLiteral("--schemadir") << schema.schemaDir;
    args << QStringLiteral("set") << schema.id << key << value;
    const ProgramResult r = runProgram(QStringLiteral("gsettings"), args);
    if (!r.succeeded())
        blog("gsettings set %@ %@ failed: %@", schema.id, key, QString::fromUtf8(r.errors).trimmed());
    return r.succeeded();
}

// GTK 3 and GTK 4 store this setting separately. The result holds whichever are installed, GTK 3
// first; reading uses the first, writing uses them all.
QList<LinuxSystemSwitches::Schema> LinuxSystemSwitches::fileChooserSchemas() const
{
    QList<Schema> schemas;
    for (const char* id : {"org.gtk.Settings.FileChooser", "org.gtk.gtk4.Settings.FileChooser"}) {
        const Schema s = findSchema(QLatin1String(id), {QStringLiteral("show-hidden")});
        if (s.found)
            schemas << s;
    }
    return schemas;
}

// *keys is written only on a match, so a caller's empty list stays empty when no schema is found.
LinuxSystemSwitches::Schema LinuxSystemSwitches::desktopIconsSchema(QStringList* keys) const
{
    for (const DesktopIconSchema& candidate : desktopIconSchemas()) {
        const Schema s = findSchema(QLatin1String(candidate.id), candidate.keys, candidate.uuids);
        if (s.found) {
            *keys = candidate.keys;
            return s;
        }
    }
    return {};
}

LinuxSystemSwitches::Schema LinuxSystemSwitches::dockSchema() const
{
    return findSchema(QStringLiteral("org.gnome.shell.extensions.dash-to-dock"),
                      {QStringLiteral("dock-fixed")}, kDockUuids);
}

// --- Availability --------------------------------------------------------------------------------

bool LinuxSystemSwitches::hasSessionService(const QString& service) const
{
    // The connection is tested first, as interface() has nothing to offer without one. Only a
    // service running right now counts; one the bus could start on demand does not.
    return m_session.isConnected() && m_session.interface() &&
           m_session.interface()->isServiceRegistered(service);
}

// An empty string means the facility can be used; otherwise the text says what is lacking. The
// checks mirror the ways the switches below do their work and must change along with them.
QString LinuxSystemSwitches::unavailableReason(Facility facility) const
{
    QStringList keys;
    switch (facility) {
    case DesktopIcons:
        return desktopIconsSchema(&keys).found
                   ? QString()
                   : QStringLiteral("桌面没有可设置的桌面图标（未安装桌面图标扩展）");
    case DarkMode:
        return findSchema(kInterfaceSchema, {QStringLiteral("color-scheme")}).found
                   ? QString()
                   : QStringLiteral(
                         "桌面不支持深色模式设置（缺少 org.gnome.desktop.interface color-scheme）");
    case HiddenFiles:
        return fileChooserSchemas().isEmpty() ? QStringLiteral("没有找到文件选择器的设置（缺少 GTK 设置）")
                                              : QString();
    case ScreenSaver:
        // Either way is enough, since startScreenSaver falls back from the bus service to the
        // program.
        if (hasSessionService(kScreenSaver) ||
            !m_platform.commands().findExecutable(QStringLiteral("xdg-screensaver")).isEmpty())
            return {};
        return QStringLiteral("没有屏幕保护程序服务");
    case KeepAwake:
        // Tested apart from the services to give its own message; hasSessionService would answer
        // false without a bus as well.
        if (!m_session.isConnected())
            return QStringLiteral("没有会话总线，无法阻止显示器休眠");
        if (hasSessionService(kScreenSaver) || hasSessionService(kSessionManager))
            return {};
        return QStringLiteral("桌面没有阻止休眠的服务");
    case DoNotDisturb:
        return findSchema(kNotificationsSchema, {QStringLiteral("show-banners")}).found
                   ? QString()
                   : QStringLiteral("桌面没有勿扰模式设置");
    case NightLight:
        if (!QFileInfo(m_platform.resources().pathForResource(QStringLiteral("nshift"), QString()))
                 .isExecutable())
            return QStringLiteral("缺少夜览程序 nshift");
        return findSchema(kColorSchema, {QStringLiteral("night-light-enabled")}).found
                   ? QString()
                   : QStringLiteral("桌面没有夜览设置");
    case DockHide:
        return dockSchema().found ? QString()
                                  : QStringLiteral("桌面没有可设置的程序坞（未安装 Dash to Dock 扩展）");
    case Bluetooth:
        if (!QFileInfo(m_platform.resources().pathForResource(QStringLiteral("blueutil"), QString()))
                 .isExecutable())
            return QStringLiteral("缺少蓝牙程序 blueutil");
        // has_value asks whether rfkill knows a Bluetooth switch at all. One that is turned off
        // still proves there is an adapter.
        if (!bluetoothAdapterPath().isEmpty() || rfkillBluetooth().has_value())
            return {};
        return QStringLiteral("没有找到蓝牙适配器");
    }
    return {};
}

// --- Switches ------------------------------------------------------------------------------------

bool LinuxSystemSwitches::desktopIconsHidden()
{
    QStringList keys;
    const Schema s = desktopIconsSchema(&keys);
    if (!s.found)
        return false;
    // One visible icon is enough to answer "not hidden". A key that cannot be read counts as not
    // visible.
    for (const QString& key : keys)
        if (isTrue(get(s, key)))
            return false;
    return true;
}

void LinuxSystemSwitches::setDesktopIconsHidden(bool hidden)
{
    QStringList keys;
    const Schema s = desktopIconsSchema(&keys);
    // Without a schema the key list is empty and nothing is written.
    for (const QString& key : keys)
        set(s, key, boolText(!hidden));
}

// Nothing is returned when the portal is absent or gives no usable reply, which sends
// darkAppearance to the GSettings key instead. Any answer other than 1 is a definite "not dark".
std::optional<bool> LinuxSystemSwitches::portalDark() const
{
    if (!hasSessionService(kPortal))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = m_session.call(call, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().constFirst();
    // Read wraps the number in a variant inside a variant; without unwrapping, toUInt would not
    // see it. The loop copes with any depth, including none.
    while (value.userType() == qMetaTypeId<QDBusVariant>()) // the portal nests its answer
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value.toUInt() == 1; // 1: prefer dark
}

bool LinuxSystemSwitches::darkAppearance()
{
    // What the desktop shows applications, as the shell's appearance watch sees it.
    if (const std::optional<bool> dark = portalDark())
        return *dark;
    // Reached only without an answer from the portal. If the schema is missing too, the answer is
    // light.
    const auto scheme =
        get(findSchema(kInterfaceSchema, {QStringLiteral("color-scheme")}), QStringLiteral("color-scheme"));
    return scheme && *scheme == QLatin1String("prefer-dark");
}

void LinuxSystemSwitches::setDarkAppearance(bool dark)
{
    set(findSchema(kInterfaceSchema, {QStringLiteral("color-scheme")}), QStringLiteral("color-scheme"),
        dark ? QStringLiteral("prefer-dark") : QStringLiteral("default"));
}

bool LinuxSystemSwitches::hiddenFilesShown()
{
    const QList<Schema> schemas = fileChooserSchemas();
    return !schemas.isEmpty() && isTrue(get(schemas.first(), QStringLiteral("show-hidden")));
}

void LinuxSystemSwitches::setHiddenFilesShown(bool shown)
{
    // Written to both GTK versions' settings where installed, so their file choosers agree and
    // reading the first one is enough.
    for (const Schema& s : fileChooserSchemas())
        set(s, QStringLiteral("show-hidden"), boolText(shown));
}

void LinuxSystemSwitches::startScreenSaver()
{
    if (hasSessionService(kScreenSaver)) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                           kScreenSaver, QStringLiteral("SetActive"));
        call << true;
        const QDBusMessage reply = m_session.call(call, QDBus::Block, kBusTimeoutMs);
        // An error or a timeout is logged and falls through to the program below, so a failing
        // service does not end the attempt.
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
        blog("screen saver: %@", reply.errorMessage());
    }
    runProgram(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")});
}

// Fills *assertionId and returns true only when a service accepted the request; on failure it is
// left alone. A successful call should be paired with allowDisplaySleep.
bool LinuxSystemSwitches::preventDisplaySleep(const QString& name, quint32* assertionId)
{
    QDBusMessage call;
    QString service;
    if (hasSessionService(kScreenSaver)) {
        service = kScreenSaver;
        call = QDBusMessage::createMethodCall(kScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              kScreenSaver, QStringLiteral("Inhibit"));
        call << QStringLiteral("BrindleMac") << name;
    } else if (hasSessionService(kSessionManager)) {
        service = kSessionManager;
        call = QDBusMessage::createMethodCall(kSessionManager, QStringLiteral("/org/gnome/SessionManager"),
                                              kSessionManager, QStringLiteral("Inhibit"));
        constexpr uint kInhibitIdle = 8;
        // The session manager expects application, window id, reason and flags; 0 stands for no
        // window. The explicit uint types matter because D-Bus matches a call by its exact
        // signature.
        call << QStringLiteral("BrindleMac") << uint(0) << name << kInhibitIdle;
    } else {
        return false;
    }
    const QDBusReply<uint> reply = m_session.call(call, QDBus::Block, kBusTimeoutMs);
    if (!reply.isValid()) {
        blog("inhibit: %@", reply.error().message());
        return false;
    }
    // Locked only after the bus call, so a slow service does not block other threads. The id comes
    // from our own counter, as cookies from two different services could be equal.
    QMutexLocker lock(&m_inhibitMutex);
    *assertionId = m_nextAssertion++;
    // The service is stored with its cookie, because the cookie means something only to the
    // service that issued it.
    m_inhibitions.insert(*assertionId, {service, reply.value()});
    return true;
}

void LinuxSystemSwitches::allowDisplaySleep(quint32 assertionId)
{
    QPair<QString, quint32> held;
    {
        QMutexLocker lock(&m_inhibitMutex);
        if (!m_inhibitions.contains(assertionId))
            return;
        // Taking the entry out under the lock means that a repeated or concurrent release of the
        // same id finds nothing and returns. The bus call then runs unlocked.
        held = m_inhibitions.take(assertionId);
    }
    // The two services spell the method differently, UnInhibit and Uninhibit, and D-Bus names are
    // case-sensitive.
    const bool screenSaver = held.first == kScreenSaver;
    QDBusMessage call = QDBusMessage::createMethodCall(
        held.first,
        screenSaver ? QStringLiteral("/org/freedesktop/ScreenSaver")
                    : QStringLiteral("/org/gnome/SessionManager"),
        held.first, screenSaver ? QStringLiteral("UnInhibit") : QStringLiteral("Uninhibit"));
    call << held.second;
    // Sent on the connection that made the request, since the inhibition belongs to it. The entry
    // is already gone, so a failure is logged and not retried.
    const QDBusMessage reply = m_session.call(call, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        blog("uninhibit: %@", reply.errorMessage());
}

bool LinuxSystemSwitches::doNotDisturb()
{
    const auto banners = get(findSchema(kNotificationsSchema, {QStringLiteral("show-banners")}),
                             QStringLiteral("show-banners"));
    // The setting is the inverse of the switch: banners off means do not disturb is on. An
    // unreadable value counts as off.
    return banners && *banners == QLatin1String("false");
}

// Unlike doNotDisturb, this keeps "cannot be read" apart from "off".
std::optional<bool> LinuxSystemSwitches::doNotDisturbRecord()
{
    const auto banners = get(findSchema(kNotificationsSchema, {QStringLiteral("show-banners")}),
                             QStringLiteral("show-banners"));
    if (!banners)
        return std::nullopt;
    return *banners == QLatin1String("false");
}

void LinuxSystemSwitches::setDoNotDisturb(bool on)
{
    set(findSchema(kNotificationsSchema, {QStringLiteral("show-banners")}), QStringLiteral("show-banners"),
        boolText(!on));
}

bool LinuxSystemSwitches::dockHidden()
{
    const auto fixed = get(dockSchema(), QStringLiteral("dock-fixed"));
    // Inverse again: a dock that is not fixed counts as hidden. A missing schema gives false.
    return fixed && *fixed == QLatin1String("false");
}

void LinuxSystemSwitches::setDockHidden(bool hidden)
{
    set(dockSchema(), QStringLiteral("dock-fixed"), boolText(!hidden));
}

// --- Bluetooth -----------------------------------------------------------------------------------

QString LinuxSystemSwitches::bluetoothAdapterPath() const
{
    return bluez::adapterPath(m_system);
}

std::optional<bool> LinuxSystemSwitches::rfkillBluetooth() const
{
    // The environment variable, when set, replaces the folder that is searched.
    return bluez::rfkillPowered(
        qEnvironmentVariable("BRINDLE_RFKILL_ROOT", QStringLiteral("/sys/class/rfkill")));
}

int LinuxSystemSwitches::bluetoothPowerState()
{
    const QString path = bluetoothAdapterPath();
    // rfkill is asked only when BlueZ has no adapter. An adapter whose state cannot be read gives
    // 0, the same as one that is off.
    const std::optional<bool> on = path.isEmpty() ? rfkillBluetooth() : bluez::powered(m_system, path);
    return on.value_or(false) ? 1 : 0;
}

void LinuxSystemSwitches::onBluetoothProperties(const QString& interface, const QVariantMap& changed,
                                                const QStringList& invalidated)
{
    // Other BlueZ objects send this signal too, so the interface is checked. A property may arrive
    // with its value or just be listed as invalidated; both count, and the emitted signal carries
    // no value.
    if (interface == kAdapter &&
        (changed.contains(QStringLiteral("Powered")) || invalidated.contains(QStringLiteral("Powered"))))
        emit bluetoothPowerChanged();
}

} // namespace platform
