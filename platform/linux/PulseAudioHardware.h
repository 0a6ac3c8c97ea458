#pragma once
// The master volume on Linux: the default sink of the PulseAudio or PipeWire sound server, through
// "pactl" (found on the platform's command path, run as an argument vector with a time-out).
// A device id is the sink's index plus one, so 0 keeps meaning "no device".

#include "platform/AudioHardware.h"

#include <QStringList>

#include <optional>

namespace platform {

class Platform;

class PulseAudioHardware : public AudioHardware {
public:
    explicit PulseAudioHardware(const Platform& platform) : m_platform(platform) {}

    quint32 defaultOutputDevice() const override;
    bool hasProperty(quint32 device, Property property) const override;
    bool isPropertySettable(quint32 device, Property property) const override;
    bool getFloat(quint32 device, Property property, float* value) const override;
    bool setFloat(quint32 device, Property property, float value) override;
    bool setUInt32(quint32 device, Property property, quint32 value) override;

    // The mean of the channel volumes of "pactl get-sink-volume" as a fraction of the normal
    // volume (65536); none when the text holds no channel.
    static std::optional<float> parseSinkVolume(const QString& text);

private:
    // pactl's standard output; null when it could not run or failed.
    QString pactl(const QStringList& arguments) const;
    // The sink's name for a device id; empty when the server has no such sink.
    QString sinkName(quint32 device) const;

    const Platform& m_platform;
};

} // namespace platform
