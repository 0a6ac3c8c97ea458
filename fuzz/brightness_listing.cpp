// Fuzz target: the text "brightness -l" prints, read for the display's brightness.

#include "fuzz/FuzzSupport.h"
#include "monitor/BrightnessListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    (void)brightnessFromListing(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
