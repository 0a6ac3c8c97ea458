#pragma once
// Picks and builds a platform flavour. Only the composition roots (main programs, tests) call it.

#include "platform/Platform.h"

namespace platform {

// The flavour of the operating system we were built for.
std::unique_ptr<Platform> makeNativePlatform();

// "linux" or "macos"; a non-empty sysroot is the folder every absolute path of the macOS tables is
// resolved below ("/" when empty). Returns null and sets *error for an unknown flavour or a sysroot
// that is not a folder.
std::unique_ptr<Platform> makePlatform(const QString& flavour, const QString& sysroot, QString* error);

// Reads "--platform NAME" and "--sysroot DIR" from argv (both optional) and builds the platform.
// Unrelated arguments are left alone. Returns null and sets *error on a bad value.
std::unique_ptr<Platform> makePlatformFromArguments(const QStringList& arguments, QString* error);

} // namespace platform
