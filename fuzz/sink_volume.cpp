// Fuzz target: The volume line "pactl get-sink-volume" prints.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/PulseAudioHardware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    (void)platform::PulseAudioHardware::parseSinkVolume(
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
