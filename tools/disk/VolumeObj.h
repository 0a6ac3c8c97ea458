#pragma once
// One volume row of the disk manager, made from a volume dictionary of CVolumeMgr. Shared by
// reference between the controller's full list, its shown rows and its selection; UI thread once
// published.

#include <QString>
#include <QVariantMap>

#include <memory>

class VolumeObj {
public:
    QString volumeName;
    QString volumePath;       // the device identifier (disk2s1)
    QString volumeMountPoint; // empty when not mounted
    QString volumeTotalSize;
    QString volumeFreeSize;
    qint64 volumeTotalSizeNum = 0;
    qint64 volumeFreeSizeNum = 0;
    QString BusProtocol;
    QString diskType; // the file-system name
    QString diskUUID;
    QString parentWholeDisk;
    bool isWritable = false;
    bool bCanEject = false; // external group

    static std::shared_ptr<VolumeObj> fromVolumeInfo(const QVariantMap& info);

    // Mounted as the volume operations count it: free space known on a non-APFS volume, or a
    // mount point.
    bool isVolumeMounted() const;
};

using VolumeObjPtr = std::shared_ptr<VolumeObj>;
