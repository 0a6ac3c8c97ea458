/*
 * Keeps the user defaults in one QSettings object in INI format; a changed value may stay in
 * memory until synchronize() or QSettings' own delayed write puts it on disk.
 */
#include "platform/linux/SettingsUserDefaults.h"

namespace platform {

SettingsUserDefaults::SettingsUserDefaults()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("BrindleMac"), QStringLiteral("BrindleMac"))
{
}

SettingsUserDefaults::SettingsUserDefaults(const QString& filePath) : m_settings(filePath, QSettings::IniFormat) {}

QVariant SettingsUserDefaults::value(const QString& key) const { return m_settings.value(key); }

void SettingsUserDefaults::setValue(const QString& key, const QVariant& value) { m_settings.setValue(key, value); }

void SettingsUserDefaults::synchronize() { m_settings.sync(); }

} // namespace platform
