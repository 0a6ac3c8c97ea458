/*
 * Copies a volume dictionary into typed fields and judges from them whether the volume is mounted.
 * Missing keys are no error: they leave empty strings, zeros or false.
 */
#include "tools/disk/VolumeObj.h"

std::shared_ptr<VolumeObj> VolumeObj::fromVolumeInfo(const QVariantMap& info)
{
    auto v = std::make_shared<VolumeObj>();
    v->volumeName = info.value(QStringLiteral("volumeName")).toString();
    v->volumePath = info.value(QStringLiteral("volumePath")).toString();
    v->volumeMountPoint = info.value(QStringLiteral("MountPoint")).toString();
    v->volumeTotalSize = info.value(QStringLiteral("volumeTotalSize")).toString();
    v->volumeFreeSize = info.value(QStringLiteral("volumeFreeSize")).toString();
    // The sizes are parsed from text; text that is no number gives 0, which isVolumeMounted()
    // takes as free space not known.
    v->volumeTotalSizeNum = info.value(QStringLiteral("TotalSize")).toString().toLongLong();
    v->volumeFreeSizeNum = info.value(QStringLiteral("FreeSpace")).toString().toLongLong();
    v->BusProtocol = info.value(QStringLiteral("BusProtocol")).toString();
    v->diskType = info.value(QStringLiteral("FilesystemName")).toString();
    v->diskUUID = info.value(QStringLiteral("DiskUUID")).toString();
    v->parentWholeDisk = info.value(QStringLiteral("ParentWholeDisk")).toString();
    v->isWritable = info.value(QStringLiteral("Writable")).toBool();
    v->bCanEject = info.value(QStringLiteral("Ejectable")).toBool();
    return v;
}

bool VolumeObj::isVolumeMounted() const
{
    // "APFS" with free space but no mount point counts as unmounted, while "ExFAT" in the same
    // state counts as mounted. The comparison is exact, case included.
    return (volumeFreeSizeNum != 0 && diskType != QLatin1String("APFS")) || !volumeMountPoint.isEmpty();
}
