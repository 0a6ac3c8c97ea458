#include "platform/macos/MacJunkCleanup.h"

#include "base/Log.h"
#include "exec/ExecCommand.h"
#include "platform/Platform.h"

#include <QFile>
#include <QUrl>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// One literal shell word.
QByteArray shellWord(const QByteArray& text)
{
    QByteArray quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? QByteArray("'\\''") : QByteArray(1, c);
    return quoted + '\'';
}

constexpr int kTrashCommandBuffer = 128;

} // namespace

JunkCleanup::AccessStatus MacJunkCleanup::fullDiskAccessStatus() const
{
    const bool sandboxed = qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
    blog("isSandboxed : %d", sandboxed);
    QString home = m_platform.paths().homePath();
    if (sandboxed) {
        // Inside a sandbox HOME is the container; the user database has the real home.
        if (const passwd* pw = getpwuid(getuid()))
            home = m_platform.paths().resolve(QFile::decodeName(pw->pw_dir));
    }
    const QString path = home + QStringLiteral("/Library/Safari");
    blog("userHomePath : %@, path : %@", home, path);

    const QByteArray native = QFile::encodeName(path);
    if (DIR* dir = opendir(native.constData())) {
        QStringList entries;
        while (const dirent* e = readdir(dir)) {
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                entries.append(QFile::decodeName(e->d_name));
        }
        closedir(dir);
        blog("paths : %@", QStringLiteral("(%1)").arg(entries.join(QStringLiteral(", "))));
        return Granted;
    }
    struct stat st {};
    return stat(native.constData(), &st) == 0 ? Denied : Undetermined;
}

bool MacJunkCleanup::openFullDiskAccessSettings()
{
    return m_platform.workspace().openUrl(
        QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles")));
}

QByteArray MacJunkCleanup::trashCommand(const QString& home)
{
    // The home comes from the user's name: one literal word, the glob outside the quotes.
    const QByteArray folder =
        home == QLatin1String("~") ? QByteArray("~") : shellWord(QFile::encodeName(home));
    return "sudo rm -rf " + folder + "/.Trash/*";
}

QString MacJunkCleanup::emptyTrash()
{
    // On the system itself the home is the user's own "~"; below a fixture root it is the root's.
    const QString home = m_platform.paths().resolve(QStringLiteral("/")) == QLatin1String("/")
                             ? QStringLiteral("~")
                             : m_platform.paths().homePath();
    const QByteArray command = trashCommand(home);
    if (command.size() >= kTrashCommandBuffer) {
        blog("command line too long: %d bytes, buffer %d: %@", command.size(), kTrashCommandBuffer,
             QString::fromUtf8(command));
        return {};
    }
    return AeraserExecCommand(command.constData());
}

} // namespace platform
