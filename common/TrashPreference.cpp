/*
 * Stores one on-off choice in the platform's user defaults and synchronizes after each change.
 */
#include "common/TrashPreference.h"

#include "platform/Platform.h"

bool TrashPreference::isOn()
{
    return platform::current().defaults().value(key()).toBool();
}

void TrashPreference::setOn(bool on)
{
    platform::UserDefaults& defaults = platform::current().defaults();
    defaults.setValue(key(), on);
    defaults.synchronize();
}
