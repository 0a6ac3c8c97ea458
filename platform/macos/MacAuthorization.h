#pragma once

#include "platform/Authorization.h"

#include <memory>

namespace platform {

class Platform;

// The authorization service of the macOS flavour: the system's own on a Mac; elsewhere (tests, a
// mounted macOS volume) the host's.
std::unique_ptr<Authorization> makeMacAuthorization(const Platform& platform);

} // namespace platform
