#pragma once

#include "platform/Platform.h"

namespace platform {

// Paths on a Linux system: absolute paths are used as they are.
class LinuxPaths : public Paths {
public:
    QString resolve(const QString& absolutePath) const override { return absolutePath; }
    QString homePath() const override;
    // $XDG_RUNTIME_DIR/brindlemac-<uid> (or the same below /tmp), private to the user.
    QString tempPath() const override;
    // Where desktop applications are installed: the user's, the local and the system's
    // application folders, then /opt for hand-installed software.
    QStringList applicationPaths() const override;
};

} // namespace platform
