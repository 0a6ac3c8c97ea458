#pragma once
// A session of its own for autostart tests: XDG_CONFIG_HOME, two XDG_CONFIG_DIRS, a PATH folder of
// programs and XDG_CURRENT_DESKTOP, all in a temporary folder, restored afterwards.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <optional>

class AutostartFixture {
public:
    AutostartFixture();
    ~AutostartFixture();

    QString root() const { return m_dir.path(); }
    QString configHome() const { return root() + QStringLiteral("/config"); }
    QString userFolder() const { return configHome() + QStringLiteral("/autostart"); }
    QString systemFolder(int i) const { return root() + QStringLiteral("/sys%1/autostart").arg(i); }
    QString binFolder() const { return root() + QStringLiteral("/bin"); }

    // An executable program in the PATH folder; returns its path.
    QString program(const QString& name) const;
    // Writes an entry file into folder; returns its path.
    static QString entry(const QString& folder, const QString& fileName, const QByteArray& text);
    static QByteArray read(const QString& path);
    // The environment of this session, for child processes.
    QMap<QByteArray, QByteArray> environment() const;

private:
    QTemporaryDir m_dir;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};
