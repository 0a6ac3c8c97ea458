#pragma once
// Light/dark appearance of a Linux desktop: the desktop portal's
// org.freedesktop.appearance color-scheme, with GNOME's gsettings key as fallback; the icon
// theme through the same two sources.

#include "platform/Platform.h"

#include <QDBusVariant>

class QProcess;

namespace platform {

class PortalAppearanceWatcher : public AppearanceWatcher {
    Q_OBJECT
public:
    enum Scheme { NoPreference = 0, Dark = 1, Light = 2 };

    explicit PortalAppearanceWatcher(QObject* parent = nullptr);
    ~PortalAppearanceWatcher() override;

    // The current scheme; NoPreference when neither source answers.
    static Scheme readColorScheme();
    // The desktop's icon theme (the portal's, else GNOME's key); empty when neither answers.
    static QString readIconTheme();

private slots:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void stopMonitor();

    QProcess* m_monitor = nullptr; // gsettings monitor, when the portal is not there
};

} // namespace platform
