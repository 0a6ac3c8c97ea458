#pragma once

#include "platform/Platform.h"

namespace platform {

// macOS locations below a system root ("/" on a Mac; a mounted volume or fixture tree elsewhere).
class MacPaths : public Paths {
public:
    explicit MacPaths(QString sysroot);
    QString sysroot() const { return m_sysroot; }
    QString resolve(const QString& absolutePath) const override;
    // "/Users/<USER>", resolved.
    QString homePath() const override;
    QString tempPath() const override;
    QStringList applicationPaths() const override;

private:
    QString m_sysroot; // without trailing slash; empty for "/"
};

} // namespace platform
