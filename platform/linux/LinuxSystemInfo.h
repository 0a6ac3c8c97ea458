#pragma once

#include "platform/Platform.h"

namespace platform {

class LinuxSystemInfo : public SystemInfo {
public:
    // The version gates of the program were written against macOS releases; a Linux desktop
    // has every feature they guard, so it reports itself as the newest release they know.
    static constexpr int kMajor = 26, kMinor = 0, kBugFix = 0;

    QString userName() const override;
    long gestalt(quint32 selector, qint32* value) const override;
    QStringList preferredLanguages() const override;
    QString interfaceStyle() const override;
    QString iconThemeName() const override;
};

} // namespace platform
