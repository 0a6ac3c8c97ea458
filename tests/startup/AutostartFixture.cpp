/*
 * Gives a test its own session by changing the environment of the test process. The constructor
 * records what each variable of environment() held before and then sets the new value; the
 * destructor puts those same keys back. The change is process-wide, so fixtures whose lives
 * overlap must end in reverse order of their creation.
 */
#include "tests/startup/AutostartFixture.h"

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <optional>

AutostartFixture::AutostartFixture()
{
    const QMap<QByteArray, QByteArray> env = environment();
    for (auto it = env.begin(); it != env.end(); ++it) {
        // An unset variable is kept as nullopt and an empty one as an empty value, so the
        // destructor knows whether to remove or restore it.
        m_saved.insert(it.key(), qEnvironmentVariableIsSet(it.key().constData())
                                     ? std::optional<QByteArray>(qgetenv(it.key().constData()))
                                     : std::nullopt);
        qputenv(it.key().constData(), it.value());
    }
    QDir().mkpath(binFolder());
}

AutostartFixture::~AutostartFixture()
{
    for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

QMap<QByteArray, QByteArray> AutostartFixture::environment() const
{
    // binFolder() leads PATH, so a test's program hides a system one of the same name.
    return {{"XDG_CONFIG_HOME", QFile::encodeName(configHome())},
            {"XDG_CONFIG_DIRS", QFile::encodeName(root() + "/sys1:" + root() + "/sys2")},
            {"XDG_CURRENT_DESKTOP", "X-Test:GNOME"},
            {"XDG_DATA_DIRS", QFile::encodeName(root() + "/share")},
            {"PATH", QFile::encodeName(binFolder()) + ":/usr/bin:/bin"},
            {"LC_ALL", "zh_CN.UTF-8"}};
}

QString AutostartFixture::program(const QString& name) const
{
    return TestEnv::writeScript(binFolder(), name, "exit 0\n");
}

QString AutostartFixture::entry(const QString& folder, const QString& fileName, const QByteArray& text)
{
    return TestEnv::writeFile(folder + QLatin1Char('/') + fileName, text);
}

QByteArray AutostartFixture::read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
