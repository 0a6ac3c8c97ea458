#pragma once
// The macOS flavour: the folder tables, keys and command lines of the Mac program, with every
// absolute path resolved below a system root. Facilities that need Apple frameworks take the
// host's services when this flavour runs on another system (tests, a mounted macOS volume).

#include "platform/Platform.h"

namespace platform {
std::unique_ptr<Platform> makeMacPlatform(const QString& sysroot);
}
