#pragma once
// Runs the built diskutil command with a PATH of the test's choosing.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct DiskutilRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// path: the PATH the command gets; extra: further variables.
DiskutilRun runDiskutil(const QStringList& args, const QString& path,
                        const QProcessEnvironment& extra = QProcessEnvironment());

// A recorded lsblk fixture of tests/diskutil/fixtures.
QByteArray diskFixture(const QString& name);
