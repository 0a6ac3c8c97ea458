/*
 * Sends each command to CommandRunner together with the output file name of its family, so the
 * families differ in nothing but that name. A fixed command line goes to runLine, an argument
 * vector to runArguments along with the caller's buffer size. The path that comes back is returned
 * unchanged, and nothing is checked or remembered here.
 */
#include "exec/ExecCommand.h"

#include "exec/CommandRunner.h"

using exec::CommandRunner;

namespace {
// Keep these names distinct, and use one constant in all the overloads of a family.
const QString kTrashOutput = QStringLiteral("ReMoveTrashTemp.plist");
const QString kEraseOutput = QStringLiteral("eraserVolumeTemp.plist");
const QString kRepairOutput = QStringLiteral("ScourlineRepairTemp.plist");
const QString kRenameOutput = QStringLiteral("ScourlineChangeNameTemp.plist");
const QString kInventoryOutput = QStringLiteral("RIVUrid.plist");
} // namespace

QString AeraserExecCommand(const char* c)
{
    return CommandRunner::runLine(kTrashOutput, c);
}
QString AeraserExecCommand(const QStringList& a, int b)
{
    return CommandRunner::runArguments(kTrashOutput, a, b);
}
QString eraserExecCommand(const char* c)
{
    return CommandRunner::runLine(kEraseOutput, c);
}
QString eraserExecCommand(const QStringList& a, int b)
{
    return CommandRunner::runArguments(kEraseOutput, a, b);
}
// For example, eraserExecCommand({"diskutil", "unmount", id}, 64, &outcome) becomes runArguments
// with "eraserVolumeTemp.plist", the same vector, 64 and &outcome.
QString eraserExecCommand(const QStringList& a, int b, exec::CommandOutcome* o)
{
    return CommandRunner::runArguments(kEraseOutput, a, b, o);
}
QString aepairExecCommand(const char* c)
{
    return CommandRunner::runLine(kRepairOutput, c);
}
QString aepairExecCommand(const QStringList& a, int b)
{
    return CommandRunner::runArguments(kRepairOutput, a, b);
}
QString aepairExecCommand(const QStringList& a, int b, exec::CommandOutcome* o)
{
    return CommandRunner::runArguments(kRepairOutput, a, b, o);
}
QString changeNameExecCommand(const char* c)
{
    return CommandRunner::runLine(kRenameOutput, c);
}
QString changeNameExecCommand(const QStringList& a, int b)
{
    return CommandRunner::runArguments(kRenameOutput, a, b);
}
QString changeNameExecCommand(const QStringList& a, int b, exec::CommandOutcome* o)
{
    return CommandRunner::runArguments(kRenameOutput, a, b, o);
}
QString ExecCommand(const char* c)
{
    return CommandRunner::runLine(kInventoryOutput, c);
}
QString ExecCommand(const QStringList& a, int b)
{
    return CommandRunner::runArguments(kInventoryOutput, a, b);
}
