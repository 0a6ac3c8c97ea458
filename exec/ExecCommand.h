#pragma once
// The command-runner variants. Each writes its command's standard output to its own file in the
// temporary folder, so that work that may run at the same time never shares one:
//   AeraserExecCommand     "ReMoveTrashTemp.plist"          emptying the trash after a junk clean
//   eraserExecCommand      "eraserVolumeTemp.plist"         mount, unmount, erase of a volume
//   aepairExecCommand      "ScourlineRepairTemp.plist"      disk info, rename, eject
//   changeNameExecCommand  "ScourlineChangeNameTemp.plist"  rename before re-formatting
//   ExecCommand            "RIVUrid.plist"                  the volume inventory
//
// Each returns the output file's path whether or not the command ran or succeeded, or null for a
// null command or a refused one. The const char* form is for fixed command lines with no value
// from outside ("diskutil list -plist"): it goes to the shell as "<command> > <path>". Anything
// that carries an outside value is passed as an argument vector ({"diskutil", "rename", id, name})
// and never reaches a shell; bufferSize is the caller's command buffer (64 or 128 bytes, 0 for
// none): a command that does not fit is refused, never cut short. See exec/CommandRunner.h.
// The forms with an outcome also tell how the command ended (exec::CommandOutcome).
// Block the calling thread; callable from any thread.

#include <QString>
#include <QStringList>

namespace exec {
struct CommandOutcome;
}

QString AeraserExecCommand(const char* command);
QString AeraserExecCommand(const QStringList& argv, int bufferSize = 0);
QString eraserExecCommand(const char* command);
QString eraserExecCommand(const QStringList& argv, int bufferSize = 0);
QString eraserExecCommand(const QStringList& argv, int bufferSize, exec::CommandOutcome* outcome);
QString aepairExecCommand(const char* command);
QString aepairExecCommand(const QStringList& argv, int bufferSize = 0);
QString aepairExecCommand(const QStringList& argv, int bufferSize, exec::CommandOutcome* outcome);
QString changeNameExecCommand(const char* command);
QString changeNameExecCommand(const QStringList& argv, int bufferSize = 0);
QString changeNameExecCommand(const QStringList& argv, int bufferSize, exec::CommandOutcome* outcome);
QString ExecCommand(const char* command);
QString ExecCommand(const QStringList& argv, int bufferSize = 0);
