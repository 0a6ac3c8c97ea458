#pragma once

#include "platform/Platform.h"

#include <QSettings>

namespace platform {

// The program's user defaults in an INI file under the user's config folder
// (or at the given path, for tests).
class SettingsUserDefaults : public UserDefaults {
public:
    SettingsUserDefaults();
    explicit SettingsUserDefaults(const QString& filePath);
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void synchronize() override;

private:
    mutable QSettings m_settings;
};

} // namespace platform
