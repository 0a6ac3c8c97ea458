/*
 * Answers volume and mute requests by running pactl anew for each step, with nothing cached
 * between calls. A device id is first turned into a sink name through the server's sink list, and
 * the name then goes into the actual command, so a read or change takes two processes one after
 * the other. Each blocks the caller until it ends or its time-out passes. Failures travel up as a
 * null string, which the public methods turn into false or 0.
 */
#include "platform/linux/PulseAudioHardware.h"

#include "platform/Platform.h"

#include <QProcess>
#include <QRegularExpression>

namespace platform {
namespace {

constexpr int kTimeoutMs = 3000;
constexpr double kNormalVolume = 65536.0; // PA_VOLUME_NORM

} // namespace

QString PulseAudioHardware::pactl(const QStringList& arguments) const
{
    const QString program = m_platform.commands().findExecutable(QStringLiteral("pactl"));
    if (program.isEmpty())
        return {};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // texts we parse, never translated
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Also false when the program could not be started, so that case gives a null string as well.
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    // A set command prints nothing on success, and setFloat() and setUInt32() judge success by
    // isNull(). Empty output must therefore leave here as an empty string that is not null.
    return out.isNull() ? QStringLiteral("") : out;
}

QString PulseAudioHardware::sinkName(quint32 device) const
{
    // Without this test id 0 could match a sink of index 4294967295, because index + 1 wraps round
    // to 0 in 32 bits.
    if (device == 0)
        return {};
    const QString list = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    for (const QString& line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Fields are separated by tabs, index first and name second. For device 3 the row starting
        // with 2 matches, and its second field is returned.
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        const quint32 index = fields.value(0).toUInt(&ok);
        if (ok && fields.size() > 1 && index + 1 == device)
            return fields[1];
    }
    return {};
}

quint32 PulseAudioHardware::defaultOutputDevice() const
{
    // The trim removes the line end, without which the name would equal no field of the list
    // below.
    const QString name = pactl({QStringLiteral("get-default-sink")}).trimmed();
    if (name.isEmpty())
        return 0;
    const QString list = pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    for (const QString& line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        const quint32 index = fields.value(0).toUInt(&ok);
        if (ok && fields.value(1) == name)
            return index + 1;
    }
    // The default sink can disappear between the two pactl calls; that too ends as "no device".
    return 0;
}

// Every sink of the server has a volume and a mute switch, both settable.
bool PulseAudioHardware::hasProperty(quint32 device, Property) const
{
    return !sinkName(device).isEmpty();
}

bool PulseAudioHardware::isPropertySettable(quint32 device, Property property) const
{
    return hasProperty(device, property);
}

std::optional<float> PulseAudioHardware::parseSinkVolume(const QString& text)
{
    // "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: 32768 /  50% / -18.06 dB"
    const qsizetype start = text.indexOf(QLatin1String("Volume:"));
    if (start < 0)
        return std::nullopt;
    const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    // The search stays within this one line, so numbers on later lines are not taken for channels.
    // A length of -1 takes the rest when no line end follows.
    const QString line = text.mid(start, end < 0 ? -1 : end - start);
    // Matches a number between a colon and a slash, so of "front-left: 32768 /  50%" only 32768 is
    // captured and the percentage is passed over.
    static const QRegularExpression channel(QStringLiteral(":\\s*(\\d+)\\s*/"));
    double sum = 0;
    int count = 0;
    for (auto it = channel.globalMatch(line); it.hasNext();) {
        sum += it.next().captured(1).toDouble();
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    // Channels of 32768 and 65536 average 49152, which gives 0.75. An amplified sink gives more
    // than 1, such as 1.5 for 98304; nothing is clamped here, while setFloat() refuses values
    // above 1.
    return float(sum / count / kNormalVolume);
}

bool PulseAudioHardware::getFloat(quint32 device, Property property, float* value) const
{
    if (property != Property::VirtualMasterVolume)
        return false;
    const QString sink = sinkName(device);
    if (sink.isEmpty())
        return false;
    // On failure *value stays as the caller left it.
    const auto volume = parseSinkVolume(pactl({QStringLiteral("get-sink-volume"), sink}));
    if (!volume)
        return false;
    *value = *volume;
    return true;
}

bool PulseAudioHardware::setFloat(quint32 device, Property property, float value)
{
    const QString sink = sinkName(device);
    if (property != Property::VirtualMasterVolume || sink.isEmpty() || value < 0 || value > 1)
        return false;
    // pactl takes a bare integer as a raw volume, so 0.5 is sent as 32768.
    const QString raw = QString::number(qRound64(double(value) * kNormalVolume));
    return !pactl({QStringLiteral("set-sink-volume"), sink, raw}).isNull();
}

bool PulseAudioHardware::setUInt32(quint32 device, Property property, quint32 value)
{
    const QString sink = sinkName(device);
    if (property != Property::Mute || sink.isEmpty())
        return false;
    return !pactl({QStringLiteral("set-sink-mute"), sink, value ? QStringLiteral("1") : QStringLiteral("0")})
                .isNull();
}

} // namespace platform
