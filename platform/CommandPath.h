#pragma once
// Where the commands the program runs by name ("diskutil", "rm", "pkexec", ...) are found.
// Owned by the Platform; safe to call from any thread. Tests install one with folders of their
// own, so fake commands stand in for the real ones.

#include <QString>
#include <QStringList>

namespace platform {

class CommandPath {
public:
    // No folders: the process's PATH.
    explicit CommandPath(QStringList folders = {});
    virtual ~CommandPath() = default;

    // The folders searched, first wins.
    virtual QStringList folders() const;
    // The executable for a command name; an absolute name is taken as it is. Empty when not found.
    QString findExecutable(const QString& name) const;
    // folders() joined for a child's PATH, so commands a child runs are found the same way.
    QString searchPath() const;

protected:
    static QStringList processPath();

private:
    QStringList m_folders;
};

} // namespace platform
