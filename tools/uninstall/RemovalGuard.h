#pragma once
// The last word before an uninstall removes a path: never "/", an empty or relative path, a home
// folder itself, or one of the base folders the searches look into (~/.config, ~/Library/Caches,
// ...), even when a search matched it. Refusals are logged. Any thread.

#include <QString>

namespace RemovalGuard {

// True when the path must not be removed; writes "--refuse to remove protected folder ---::%@".
bool refuses(const QString& path);

} // namespace RemovalGuard
