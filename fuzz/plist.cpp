// Fuzz target: Property lists, XML or binary, through PlistFile, and back to XML.

#include "base/PlistFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QVariant> root = PlistFile::parse(bytes))
        (void)PlistFile::parse(PlistFile::toXml(*root));
    return 0;
}
