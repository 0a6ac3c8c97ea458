/*
 * Answers that the setting is unsupported, whichever facility is asked about.
 */
#include "platform/SystemSwitches.h"

namespace platform {

QString NoSystemSwitches::unavailableReason(Facility) const
{
    return QStringLiteral("此系统不支持这项设置");
}

} // namespace platform
