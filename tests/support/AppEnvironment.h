#pragma once

#include "tests/support/FakePlatform.h"

#include <QProcessEnvironment>

namespace fake {

// Readies env for starting the built app as a user would, apart from the real one: a home folder
// of its own at home, this binary's resource folder, no session bus (never the real desktop's
// settings).
inline void isolateAppEnvironment(QProcessEnvironment* env, const QString& home)
{
    env->insert(QStringLiteral("HOME"), home);
    env->insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env->insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env->insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env->insert(QStringLiteral("BRINDLE_RESOURCE_DIR"), isolatedResourceDir());
    env->remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
}

} // namespace fake
