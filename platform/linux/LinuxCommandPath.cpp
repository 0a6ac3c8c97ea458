/*
 * Puts the resource folder ahead of PATH, so its commands shadow namesakes.
 */
#include "platform/linux/LinuxCommandPath.h"

#include "platform/Platform.h"

namespace platform {

QStringList LinuxCommandPath::folders() const
{
    return QStringList{m_platform.resources().resourceDir()} + processPath();
}

} // namespace platform
