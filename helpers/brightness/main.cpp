// The display-brightness helper of the status panel.
//
//   brightness -l      prints "brightness N" for the first backlight, N from 0 to 1; nothing
//                      when the machine has no backlight
//   brightness VALUE   sets the first backlight to VALUE (0 to 1)
//
// Setting goes through the login manager's session call, which needs no administrator rights,
// and falls back to writing the backlight's own file when that is writable.
// BRINDLE_BACKLIGHT_ROOT replaces /sys/class/backlight (tests); the login manager is then left alone.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>

namespace {

struct Backlight {
    QString name;
    QString folder;
    double current = 0;
    double maximum = 0;
};

double readNumber(const QString& path, bool* ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return 0;
    }
    return file.readAll().trimmed().toDouble(ok);
}

bool firstBacklight(const QString& root, Backlight* out)
{
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        Backlight light{name, dir.filePath(name)};
        bool okCurrent = false, okMaximum = false;
        light.current = readNumber(light.folder + QStringLiteral("/brightness"), &okCurrent);
        light.maximum = readNumber(light.folder + QStringLiteral("/max_brightness"), &okMaximum);
        if (okCurrent && okMaximum && light.maximum > 0) {
            *out = light;
            return true;
        }
    }
    return false;
}

bool setThroughLogind(const Backlight& light, quint32 raw)
{
    QDBusInterface session(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1/session/auto"),
                           QStringLiteral("org.freedesktop.login1.Session"), QDBusConnection::systemBus());
    if (!session.isValid())
        return false;
    const QDBusMessage reply =
        session.call(QStringLiteral("SetBrightness"), QStringLiteral("backlight"), light.name, raw);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool setThroughFile(const Backlight& light, quint32 raw)
{
    QFile file(light.folder + QStringLiteral("/brightness"));
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(raw)) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: brightness -l | brightness VALUE (0 to 1)\n");
        return 2;
    }
    const QByteArray override = qgetenv("BRINDLE_BACKLIGHT_ROOT");
    const QString root =
        override.isEmpty() ? QStringLiteral("/sys/class/backlight") : QString::fromLocal8Bit(override);
    Backlight light;
    const bool found = firstBacklight(root, &light);

    if (args[0] == QLatin1String("-l")) {
        if (found)
            std::printf("brightness %f\n", light.current / light.maximum);
        return 0;
    }
    bool ok = false;
    const double value = args[0].toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 1) {
        std::fprintf(stderr, "brightness: expected -l or a value from 0 to 1\n");
        return 2;
    }
    if (!found)
        return 1;
    const auto raw = quint32(std::lround(value * light.maximum));
    if (override.isEmpty() && setThroughLogind(light, raw))
        return 0;
    return setThroughFile(light, raw) ? 0 : 1;
}
