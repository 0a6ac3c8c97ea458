#pragma once
// The audio hardware service as the master-volume functions use it: the default output device
// and two of its output properties, the virtual master volume (0..1) and the mute switch.
// Device 0 means "none". Called on the UI thread; each call may block briefly on the sound server.

#include <QString>

namespace platform {

class AudioHardware {
public:
    enum class Property { VirtualMasterVolume, Mute };

    virtual ~AudioHardware() = default;
    // The default output device; 0 when there is none.
    virtual quint32 defaultOutputDevice() const = 0;
    virtual bool hasProperty(quint32 device, Property property) const = 0;
    virtual bool isPropertySettable(quint32 device, Property property) const = 0;
    // The volume as a 32-bit float; false when it cannot be read.
    virtual bool getFloat(quint32 device, Property property, float* value) const = 0;
    virtual bool setFloat(quint32 device, Property property, float value) = 0;
    virtual bool setUInt32(quint32 device, Property property, quint32 value) = 0;
};

// No sound server, no device: what a flavour without audio answers.
class NoAudioHardware : public AudioHardware {
public:
    quint32 defaultOutputDevice() const override { return 0; }
    bool hasProperty(quint32, Property) const override { return false; }
    bool isPropertySettable(quint32, Property) const override { return false; }
    bool getFloat(quint32, Property, float*) const override { return false; }
    bool setFloat(quint32, Property, float) override { return false; }
    bool setUInt32(quint32, Property, quint32) override { return false; }
};

// The desktop's settings application: which one there is and how it opens.
class SettingsApplication {
public:
    virtual ~SettingsApplication() = default;
    // What the settings button opens: a path or a program; empty when there is none.
    virtual QString settingsApplication() const = 0;
    virtual bool openSettingsApplication(const QString& application) = 0;
};

class NoSettingsApplication : public SettingsApplication {
public:
    QString settingsApplication() const override { return {}; }
    bool openSettingsApplication(const QString&) override { return false; }
};

} // namespace platform
