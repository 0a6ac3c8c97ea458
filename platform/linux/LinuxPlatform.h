#pragma once
// The Linux flavour: the real equivalents of the facilities the program uses, on a Linux desktop.

#include "platform/Platform.h"

namespace platform {
std::unique_ptr<Platform> makeLinuxPlatform();

// The freedesktop.org trash of the user whose home folder this is: $XDG_DATA_HOME/Trash (else
// <home>/.local/share/Trash), and each other volume's own.
TrashMove::Places linuxTrashPlaces(const QString& homePath);
}
