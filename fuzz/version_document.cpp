// Fuzz target: The update document: a property-list dictionary compared with the installed build.

#include "app/VersionCheck.h"
#include "base/PlistFile.h"
#include "fuzz/FuzzSupport.h"

#include <limits>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Stays empty unless the root is a dictionary, so input that fails to parse still runs the
    // comparison, without a document.
    std::optional<QVariantMap> document;
    if (const std::optional<QVariant> root = PlistFile::parse(bytes);
        root && root->typeId() == QMetaType::QVariantMap)
        document = root->toMap();
    // Zero, an ordinary build and the largest value put the limits of the number range into the
    // comparison.
    for (qint64 build : {qint64(0), qint64(100), std::numeric_limits<qint64>::max()})
        (void)VersionCheck::whatIsNewVersionDiff(build, document);
    return 0;
}
