// Fuzz target: The sense data a drive returns for an ATA pass-through command, fixed or descriptor format.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/LinuxDriveHealth.h"

#include <vector>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    // The kernel hands over at most the buffer it was given; the parser gets its exact length.
    std::vector<quint8> sense(data, data + size);
    quint8 status = 0, count = 0;
    (void)platform::LinuxDriveHealth::ataReturnRegisters(sense.data(), int(sense.size()), &status, &count);
    return 0;
}
