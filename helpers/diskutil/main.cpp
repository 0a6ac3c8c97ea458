// The disk-utility command of the Linux flavour: what the disk manager asks of `diskutil`, from
// lsblk, statvfs, udisks2 and the file systems' own tools.
//
//   diskutil list -plist                       every disk and partition, as an XML property list
//   diskutil info -plist DEVICE                one device's details, as an XML property list
//   diskutil mount|unmount|eject DEVICE
//   diskutil rename DEVICE NAME
//   diskutil eraseVolume FORMAT NAME DEVICE    FORMAT: ExFAT, MS-DOS FAT32, ext4 (or Journaled HFS+)
//   diskutil verifyVolume|repairVolume DEVICE  the checker's output line by line as it comes
//
// DEVICE: /dev/sdb1, sdb1, a mount point, /Volumes/NAME, or a partition or file-system UUID.
// Verbs are case-insensitive. Failures: a message on standard error and exit status 1.

#include "VolumeOperations.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return VolumeOperations().run(app.arguments().mid(1));
}
