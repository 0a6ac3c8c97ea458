#include "platform/macos/MacAuthorization.h"

#include "platform/linux/PolkitAuthorization.h"

namespace platform {

std::unique_ptr<Authorization> makeMacAuthorization(const Platform& platform)
{
    return std::make_unique<PolkitAuthorization>(platform);
}

} // namespace platform
