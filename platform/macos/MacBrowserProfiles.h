#pragma once
// Browsers on a Mac: Safari, Google Chrome, Firefox and Opera, their data in the user's Library
// below the system root. Templates hold "%@" for the login name; the Firefox profile is the last
// ".default" folder; a launched application is a browser by its name.

#include "platform/Platform.h"

namespace platform {

class MacBrowserProfiles : public BrowserProfiles {
public:
    explicit MacBrowserProfiles(const Platform& platform) : m_platform(platform) {}

    QString resourceName() const override { return QStringLiteral("EraserHistory"); }
    QStringList browserKeys() const override;
    QString ruleFamily(const QString& key, const QString& name) const override;
    QString resolveTemplate(const QString& pathTemplate) const override;
    QString firefoxProfile(const QString& profilesFolder) const override
    {
        return lastDefaultProfile(profilesFolder);
    }
    QString runningBrowserKey(const RunningApp& app) const override;
    bool isInstanceOf(const RunningApp& app, const QString&, const QString& name) const override
    {
        return app.name == name;
    }

private:
    const Platform& m_platform;
};

} // namespace platform
