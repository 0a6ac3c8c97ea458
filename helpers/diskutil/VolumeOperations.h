#pragma once
// The verbs of the disk-utility command on Linux. Each reads the machine's devices afresh through
// lsblk, checks the device it is given, and acts through udisks2 or the file systems' own tools.
// Messages for the user go to standard output, failures to standard error with a non-zero status.

#include "DiskCatalog.h"

#include <QString>
#include <QStringList>

#include <optional>

class VolumeOperations {
public:
    // args: the command line without the program name. Returns the exit status.
    int run(const QStringList& args);

private:
    int list(const QStringList& args);
    int info(const QStringList& args);
    int mount(const QString& device);
    int unmount(const QString& device);
    int eject(const QString& device);
    int rename(const QString& device, const QString& name);
    int eraseVolume(const QString& format, const QString& name, const QString& device);
    int checkVolume(const QString& device, bool repair);

    // The devices now, or nothing (and a message) when lsblk failed.
    std::optional<DiskCatalog> catalog();
    struct Target {
        DiskCatalog catalog;
        int index;
    };
    // The devices now and the one an argument names, checked; nothing after a message.
    std::optional<Target> target(const QString& argument);
    // The device an argument names, checked to be a block device; -1 after a message.
    int blockDevice(const DiskCatalog& catalog, const QString& argument);
    // Whether anything under index holds "/" or the user's home folder.
    bool holdsSystem(const DiskCatalog& catalog, int index) const;

    bool udisksAvailable();
    bool mountDevice(const DiskCatalog& catalog, int index, QString* mountedAt, QString* error);
    bool unmountDevice(const DiskCatalog& catalog, int index, QString* error);
    bool canWrite(const BlockDevice& device) const;

    int fail(const QString& message) const;
    void say(const QString& message) const;

    std::optional<bool> m_udisks;
    bool m_failuresOnStdout = false;
};
