// Fuzz target: The 512-byte SMART data block a drive returns: its attribute table.

#include "fuzz/FuzzSupport.h"
#include "tools/disk/CSMARTAttribute.h"

#include <cstring>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    quint8 block[CSMARTAttribute::kBlockSize] = {};
    memcpy(block, data, qMin(size, sizeof block));
    CSMARTAttribute reader;
    reader.PrintSMART(block);
    for (size_t i = 0; i + 7 <= size && i < 64; i += 7)
        (void)CSMARTAttribute::reducedRawValue(data[i], data + i + 1);
    return 0;
}
