// Fuzz target: Size texts read back into byte counts ("1.5 GB", "980 KB").

#include "common/CommUti.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint64 bytes = CommUti::volSpaceFromString(text);
    // What we print must read back: the formatter's text of any count parses.
    (void)CommUti::volSpaceFromString(CommUti::convertVolSpace(bytes));
    return 0;
}
