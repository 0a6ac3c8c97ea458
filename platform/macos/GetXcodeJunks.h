#pragma once
// The developer folders whose contents are Xcode's junk: build products, archives, simulator
// devices and caches, device support files and logs. Stateless; safe from any thread.

#include <QStringList>

namespace platform {

class Paths;

class GetXcodeJunks {
public:
    // The folders of user userName, in cleaning order, resolved below the system root.
    static QStringList getXcodeJunks(const Paths& paths, const QString& userName);
};

} // namespace platform
