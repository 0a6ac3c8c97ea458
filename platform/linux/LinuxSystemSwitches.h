#pragma once
// The switches on a GNOME-family desktop. Settings go through GSettings with the desktop's own
// `gsettings` tool (argument vectors, found on the command path): it writes through whatever
// backend the session uses (dconf, or the keyfile backend the tests choose) and answers "no such
// schema" for a desktop that lacks one. Keep-awake and the screen saver go to
// org.freedesktop.ScreenSaver (org.gnome.SessionManager as fallback) on the session bus; Bluetooth
// power is read from BlueZ's Adapter1 on the system bus (rfkill when BlueZ is absent) and its
// changes are watched there. A facility the desktop lacks is reported with its reason.

#include "platform/SystemSwitches.h"

#include <QDBusConnection>
#include <QMap>
#include <QMutex>
#include <QStringList>

namespace platform {

class Platform;

class LinuxSystemSwitches : public SystemSwitches {
    Q_OBJECT
public:
    // Empty addresses: the user's session bus and the system bus. Create on the UI thread.
    explicit LinuxSystemSwitches(const Platform& platform, const QString& sessionBusAddress = {},
                                 const QString& systemBusAddress = {});
    ~LinuxSystemSwitches() override;

    QString unavailableReason(Facility facility) const override;
    bool desktopIconsHidden() override;
    void setDesktopIconsHidden(bool hidden) override;
    bool darkAppearance() override;
    void setDarkAppearance(bool dark) override;
    bool hiddenFilesShown() override;
    void setHiddenFilesShown(bool shown) override;
    void startScreenSaver() override;
    bool preventDisplaySleep(const QString& name, quint32* assertionId) override;
    void allowDisplaySleep(quint32 assertionId) override;
    bool doNotDisturb() override;
    std::optional<bool> doNotDisturbRecord() override;
    void setDoNotDisturb(bool on) override;
    bool dockHidden() override;
    void setDockHidden(bool hidden) override;
    int bluetoothPowerState() override;

    // A GSettings schema where one is installed: the folder to pass as --schemadir (empty for the
    // default search path), the schema and the keys that must all be in it.
    struct Schema {
        QString schemaDir;
        QString id;
        bool found = false;
    };

private slots:
    void onBluetoothProperties(const QString& interface, const QVariantMap& changed,
                               const QStringList& invalidated);

private:
    Schema findSchema(const QString& id, const QStringList& keys,
                      const QStringList& extensionUuids = {}) const;
    std::optional<QString> get(const Schema& schema, const QString& key) const;
    bool set(const Schema& schema, const QString& key, const QString& value) const;
    QList<Schema> fileChooserSchemas() const;
    // The desktop-icons schema found and the Boolean keys that each show one kind of icon.
    Schema desktopIconsSchema(QStringList* keys) const;
    Schema dockSchema() const;
    bool hasSessionService(const QString& service) const;
    // The color-scheme the settings portal reports; none without a portal.
    std::optional<bool> portalDark() const;
    QString bluetoothAdapterPath() const;
    std::optional<bool> rfkillBluetooth() const; // none when there is no Bluetooth radio switch

    const Platform& m_platform;
    QString m_sessionName, m_systemName; // our own connections' names; empty for the shared buses
    QDBusConnection m_session;
    QDBusConnection m_system;
    mutable QMutex m_cacheMutex;
    mutable QMap<QString, Schema> m_schemaCache;
    // Inhibitions held by us, by the id we handed out: which service and its cookie.
    QMutex m_inhibitMutex;
    QMap<quint32, QPair<QString, quint32>> m_inhibitions;
    quint32 m_nextAssertion = 1;
};

} // namespace platform
