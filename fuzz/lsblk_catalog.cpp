// Fuzz target: lsblk's JSON device list, with blkid's probe output and the mount table's types
// filled in, turned into the "list -plist" and "info -plist" dictionaries, and command-line
// arguments resolved against it. The input holds lsblk's text, blkid's and one argument, cut at NUL
// bytes.

#include "DiskCatalog.h"
#include "base/PlistFile.h"
#include "fuzz/FuzzSupport.h"

#include <QHash>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QList<QByteArray> parts = fuzz::split(data, size, 3);
    QString error;
    std::optional<DiskCatalog> catalog = DiskCatalog::fromLsblkJson(parts[0], &error);
    if (!catalog)
        return 0;
    (void)catalog->unprobedPaths();
    catalog->addProbedFileSystems(parts[1]);
    catalog->addMountedTypes({{QStringLiteral("/"), QStringLiteral("ext4")},
                              {QStringLiteral("/mnt/usb"), QStringLiteral("vfat")}});

    // Both dictionaries must be writable as property lists: the disk manager reads them back.
    (void)PlistFile::toXml(catalog->listPlist());
    const auto freeSpace = [](const QString& mountPoint) -> std::optional<quint64> {
        return mountPoint.size() % 2 ? std::optional<quint64>(quint64(mountPoint.size()) << 30) : std::nullopt;
    };
    for (int i = 0; i < catalog->devices().size(); ++i) {
        (void)PlistFile::toXml(catalog->infoPlist(i, freeSpace));
        (void)catalog->physicalDevice(i);
        (void)catalog->subtree(i);
        (void)catalog->mountPoint(i);
    }
    const auto canonical = [](const QString& path) { return path; };
    (void)catalog->resolve(QString::fromUtf8(parts[2]), canonical, &error);
    (void)catalog->deviceHolding(QString::fromUtf8(parts[2]));
    return 0;
}
