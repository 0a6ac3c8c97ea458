/*
 * Runs the built diskutil command in a prepared environment, collects its exit code and both
 * output streams, and loads recorded fixture bytes.
 */
#include "DiskutilRun.h"

#include <QFile>
#include <QProcess>

DiskutilRun runDiskutil(const QStringList& args, const QString& path, const QProcessEnvironment& extra)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), path);
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_RESOURCE_DIR "/diskutil"), args);
    DiskutilRun r;
    // A command that never started or runs past 300000 ms gives the default result: exitCode -1
    // and empty output.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray diskFixture(const QString& name)
{
    QFile f(QStringLiteral(DISKUTIL_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
