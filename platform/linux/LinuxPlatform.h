#pragma once
// The Linux flavour: the real equivalents of the facilities the program uses, on a Linux desktop.

#include "platform/Platform.h"

namespace platform {
std::unique_ptr<Platform> makeLinuxPlatform();
}
