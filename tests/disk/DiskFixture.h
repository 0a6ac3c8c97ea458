#pragma once
// A fake `diskutil` for the disk manager's tests: "list -plist" and "info -plist /dev/ID" answer
// from property lists the test writes; every other run records its arguments (each one exactly)
// and succeeds, or fails with a message the test sets per verb. "verifyvolume"/"repairvolume"
// print the test's first-aid output. Installs a command path led by the fake and a temporary
// folder of its own; the disk manager's timers fire only when the test says.

#include "platform/DiskManagement.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

namespace disktest {

// A partition entry of the list plist.
QVariantMap entry(const QString& id, const QVariantMap& more = {});
// An info plist: the identifier plus the given keys.
QVariantMap info(const QString& id, const QVariantMap& more = {});

class DiskFixture {
public:
    DiskFixture();
    ~DiskFixture();

    void setDisks(const QVariantList& allDisksAndPartitions);
    void setInfo(const QString& id, const QVariantMap& info);
    // A disk entry and its partitions' info plists at once: parts are (list entry, info plist).
    void setNoList();
    void failVerb(const QString& verb, const QString& message, int status = 1);
    void setFirstAidOutput(const QByteArray& output);

    // The argument lists of the runs so far (the command name left out), in order.
    QList<QStringList> calls() const;
    // Runs of one verb.
    QList<QStringList> calls(const QString& verb) const;
    void clearCalls();

    QString bin() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString root() const { return m_dir.path(); }

    // Fires every delayed step scheduled so far (and those they schedule), all delays alike.
    void fireTimers();
    int pendingTimers() const { return int(m_timers.size()); }

private:
    QTemporaryDir m_dir;
    QList<std::function<void()>> m_timers;
};

// A disk manager whose mount notifications the test sends.
class FakeDiskManagement : public platform::DiskManagement {
public:
    QList<platform::FormatType> types;
    FakeDiskManagement();
    QList<platform::FormatType> formatTypes() const override { return types; }
};

} // namespace disktest
