#pragma once

#include "platform/CommandPath.h"

namespace platform {

class Platform;

// Our own command layers in the resource folder (the "diskutil" and "pmset" of this system)
// come first, then the process's PATH.
class LinuxCommandPath : public CommandPath {
public:
    explicit LinuxCommandPath(const Platform& platform) : m_platform(platform) {}
    QStringList folders() const override;

private:
    const Platform& m_platform;
};

} // namespace platform
