#pragma once

#include "platform/Platform.h"

namespace platform {

class MacPaths;

// System facts read from the system root: the version from SystemVersion.plist, the languages
// and appearance from the user's global preferences.
class MacSystemInfo : public SystemInfo {
public:
    explicit MacSystemInfo(const MacPaths& paths) : m_paths(paths) {}
    QString userName() const override;
    long gestalt(quint32 selector, qint32* value) const override;
    QStringList preferredLanguages() const override;
    QString interfaceStyle() const override;

private:
    QVariant globalPreference(const QString& key) const;
    const MacPaths& m_paths;
};

} // namespace platform
