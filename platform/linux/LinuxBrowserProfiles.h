#pragma once
// Browsers on Linux: Google Chrome, Chromium, Brave, Microsoft Edge and Vivaldi (cleaned by the
// Chrome rules in their own folders), Opera and Firefox; no Safari. Templates name paths below
// "~/", "$XDG_CONFIG_HOME/" or "$XDG_CACHE_HOME/". The Firefox profile is the one profiles.ini
// makes the default of the current installation; a running browser is known by its executable.

#include "platform/Platform.h"

namespace platform {

class LinuxBrowserProfiles : public BrowserProfiles {
public:
    explicit LinuxBrowserProfiles(const Platform& platform) : m_platform(platform) {}

    QString resourceName() const override { return QStringLiteral("EraserHistoryLinux"); }
    QStringList browserKeys() const override;
    QString ruleFamily(const QString& key, const QString& name) const override;
    QString resolveTemplate(const QString& pathTemplate) const override;
    QString firefoxProfile(const QString& profilesFolder) const override;
    QString runningBrowserKey(const RunningApp& app) const override;
    bool isInstanceOf(const RunningApp& app, const QString& key, const QString& name) const override;

    // The relative or absolute Path= of the profile profiles.ini makes the default: an
    // "[Install…]" section's Default=, else the profile with Default=1. Empty when it names none.
    static QString defaultProfileInIni(const QByteArray& iniText);

private:
    const Platform& m_platform;
};

} // namespace platform
