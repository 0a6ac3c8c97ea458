/*
 * Gives the fuzz targets a closed environment and helpers for feeding input to parsers. The first
 * setUp() asks scratch() for the folder, which creates it, and then points the process's
 * environment into it; later calls return at once.
 */
#include "fuzz/FuzzSupport.h"

#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace fuzz {
namespace {

QTemporaryDir* scratchDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/brindle-fuzz-XXXXXX"));
    return &dir;
}

} // namespace

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Log::setSink([](const QString&) {});
    const QByteArray home = QFile::encodeName(scratch() + QStringLiteral("/home"));
    QDir().mkpath(QString::fromLocal8Bit(home));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_CONFIG_DIRS", home + "/etc-xdg");
    qputenv("XDG_DATA_DIRS", home + "/usr-share");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // Only home itself is created, not bin, so programs looked up by name are not found unless a
    // target puts them there.
    qputenv("PATH", home + "/bin");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

QString scratch()
{
    return scratchDir()->path();
}

QList<QByteArray> split(const uint8_t* data, size_t size, int parts)
{
    QList<QByteArray> out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    // parts is a minimum, not a limit: "a", NUL, "b" with parts 3 gives "a", "b" and an empty
    // text, while extra pieces are kept.
    while (out.size() < parts)
        out.append(QByteArray());
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace fuzz
