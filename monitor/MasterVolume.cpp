/*
 * Reads and writes the default device's volume without caching: each call looks the device up
 * again, so a change of output device is followed. A write either sets only the mute flag, or sets
 * the volume and then clears the flag.
 */
#include "monitor/MasterVolume.h"

#include "base/Log.h"
#include "platform/Platform.h"

namespace {

using Property = platform::AudioHardware::Property;

platform::AudioHardware& audio()
{
    return platform::current().audioHardware();
}

// The bound itself does not mute: 0.0005 sets the mute flag, 0.001 is written as a volume.
constexpr float kMuteBelow = 0.001f;

} // namespace

quint32 defaultOutputDeviceID()
{
    return audio().defaultOutputDevice();
}

float getMasterVolume()
{
    const quint32 device = defaultOutputDeviceID();
    if (device == 0) {
        blog("Cannot find default output device!");
        return 0;
    }
    float volume = 0;
    if (!audio().hasProperty(device, Property::VirtualMasterVolume) ||
        !audio().getFloat(device, Property::VirtualMasterVolume, &volume)) {
        blog("No volume returned for device 0x%0x", device);
        return 0;
    }
    return volume < 0 || volume > 1 ? 0 : volume;
}

void setMasterVolume(float volume)
{
    if (volume < 0 || volume > 1)
        return;
    const quint32 device = defaultOutputDeviceID();
    if (device == 0) {
        blog("Cannot find default output device!");
        return;
    }
    const bool mute = volume < kMuteBelow;
    // Only the property about to be written has to be settable, so a device with just a mute flag
    // still accepts 0.
    const Property property = mute ? Property::Mute : Property::VirtualMasterVolume;
    if (!audio().hasProperty(device, property) || !audio().isPropertySettable(device, property)) {
        blog("Device 0x%0x does not support volume control", device);
        return;
    }
    // Muting leaves the volume property as it was.
    if (mute) {
        if (!audio().setUInt32(device, Property::Mute, 1))
            blog("Unable to set volume for device 0x%0x", device);
        return;
    }
    // A failed write is logged, but the unmute below is still tried.
    if (!audio().setFloat(device, Property::VirtualMasterVolume, volume))
        blog("Unable to set volume for device 0x%0x", device);
    // The volume has been written by now; without a settable mute flag only the unmute is skipped.
    if (!audio().hasProperty(device, Property::Mute) || !audio().isPropertySettable(device, Property::Mute)) {
        blog("Device 0x%0x does not support muting", device);
        return;
    }
    if (!audio().setUInt32(device, Property::Mute, 0))
        blog("Unable to set volume for device 0x%0x", device);
}
