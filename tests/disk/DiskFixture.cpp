/*
 * Puts a shell script in the place of diskutil and lets test and script talk through files in one
 * temporary folder. The setters write property lists and failure files there, the script reads
 * them on each run and records its arguments, and calls() reads those records back. The
 * constructor installs the fake platform first and then replaces some of its parts, so that order
 * must stay. Delayed work is collected in m_timers and runs only in fireTimers().
 */
#include "tests/disk/DiskFixture.h"

#include "base/PlistFile.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxPaths.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/disk/DiskTimer.h"

#include <QDir>
#include <QFile>

namespace disktest {
namespace {

class FixturePaths : public platform::LinuxPaths {
public:
    explicit FixturePaths(QString temp) : m_temp(std::move(temp)) {}
    QString tempPath() const override { return m_temp; }

private:
    QString m_temp;
};

// Each run leaves a file of its NUL-ended arguments, named by the time it started.
const QByteArray kScript = R"SH(F="$(dirname "$0")/.."
printf '%s\0' "$@" > "$F/calls/$(date +%s%N).$$"
case "$1" in
list) [ -f "$F/list.plist" ] || exit 1; cat "$F/list.plist"; exit 0 ;;
info) id="${3#/dev/}"; [ -f "$F/info/$id.plist" ] || { echo "Could not find disk: $3" >&2; exit 1; }
      cat "$F/info/$id.plist"; exit 0 ;;
esac
if [ -f "$F/fail/$1" ]; then cat "$F/fail/$1" >&2; exit "$(cat "$F/status/$1")"; fi
case "$1" in verifyvolume|repairvolume) [ -f "$F/aid" ] && cat "$F/aid" ;; esac
exit 0
)SH";

} // namespace

QVariantMap entry(const QString& id, const QVariantMap& more)
{
    // The identifier goes in last, so id wins over a DeviceIdentifier in more.
    QVariantMap m = more;
    m.insert(QStringLiteral("DeviceIdentifier"), id);
    return m;
}

QVariantMap info(const QString& id, const QVariantMap& more)
{
    return entry(id, more);
}

DiskFixture::DiskFixture()
{
    fake::installPlatform();
    for (const char* dir : {"bin", "info", "calls", "fail", "status", "tmp"})
        QDir(m_dir.path()).mkpath(QLatin1String(dir));
    // The script finds its data in the parent of its own folder, so it must sit in bin/. It
    // answers list and info before looking at fail/, so failVerb() affects only the other verbs.
    TestEnv::writeScript(bin(), QStringLiteral("diskutil"), kScript);
    platform::current().setPaths(std::make_unique<FixturePaths>(m_dir.filePath(QStringLiteral("tmp"))));
    platform::current().setCommands(
        std::make_unique<platform::CommandPath>(QStringList{bin(), "/usr/bin", "/bin"}));
    platform::setDiskManagement(std::make_unique<FakeDiskManagement>());
    // The delay is dropped. The lambda holds this, so the destructor has to remove the scheduler.
    DiskTimer::setScheduler([this](int, std::function<void()> work) { m_timers.append(std::move(work)); });
    setDisks({});
}

DiskFixture::~DiskFixture()
{
    // Runs while the scheduler is still set, so steps that schedule further steps are collected
    // and fired too.
    fireTimers(); // no busy flag outlives the test
    DiskTimer::setScheduler({});
}

void DiskFixture::setDisks(const QVariantList& disks)
{
    PlistFile::writeAtomically(m_dir.filePath(QStringLiteral("list.plist")),
                               QVariantMap{{QStringLiteral("AllDisksAndPartitions"), disks}});
}

void DiskFixture::setInfo(const QString& id, const QVariantMap& plist)
{
    // The script strips /dev/ from its argument: /dev/disk2s1 reads info/disk2s1.plist.
    PlistFile::writeAtomically(m_dir.filePath(QStringLiteral("info/%1.plist").arg(id)), plist);
}

void DiskFixture::setNoList()
{
    QFile::remove(m_dir.filePath(QStringLiteral("list.plist")));
}

void DiskFixture::failVerb(const QString& verb, const QString& message, int status)
{
    TestEnv::writeFile(m_dir.filePath(QStringLiteral("fail/") + verb), message.toUtf8() + '\n');
    TestEnv::writeFile(m_dir.filePath(QStringLiteral("status/") + verb), QByteArray::number(status));
}

void DiskFixture::setFirstAidOutput(const QByteArray& output)
{
    TestEnv::writeFile(m_dir.filePath(QStringLiteral("aid")), output);
}

QList<QStringList> DiskFixture::calls() const
{
    QList<QStringList> out;
    const QDir dir(m_dir.filePath(QStringLiteral("calls")));
    // Names begin with the start time in nanoseconds, so sorting by name gives the order of the
    // runs.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray data = f.readAll();
        // Without this, split() would add an empty argument to each run.
        data.chop(1); // the last NUL
        QStringList args;
        for (const QByteArray& a : data.split('\0'))
            args << QString::fromUtf8(a);
        out << args;
    }
    return out;
}

QList<QStringList> DiskFixture::calls(const QString& verb) const
{
    QList<QStringList> out;
    for (const QStringList& c : calls()) {
        if (c.value(0) == verb)
            out << c;
    }
    return out;
}

void DiskFixture::clearCalls()
{
    const QDir dir(m_dir.filePath(QStringLiteral("calls")));
    for (const QString& name : dir.entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
}

void DiskFixture::fireTimers()
{
    while (!m_timers.isEmpty()) {
        // The list is emptied before any work runs, because the work may append to m_timers; the
        // outer loop then picks up what was added.
        const QList<std::function<void()>> due = std::exchange(m_timers, {});
        for (const auto& work : due)
            work();
    }
}

FakeDiskManagement::FakeDiskManagement() : types(platform::DiskManagement().formatTypes()) {}

} // namespace disktest
