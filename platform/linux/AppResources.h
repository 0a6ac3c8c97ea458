#pragma once

#include "platform/Platform.h"

namespace platform {

// The resource folder beside the executable ("Resources" in the build tree,
// ../share/brindlemac when installed); BRINDLE_RESOURCE_DIR overrides both.
// User data lives in $XDG_DATA_HOME/BrindleMac.
class AppResources : public Resources {
public:
    AppResources() = default;
    AppResources(QString resourceDir, QString userDataDir);
    QString resourceDir() const override;
    QString userDataDir() const override;

private:
    QString m_resourceDir, m_userDataDir;
};

} // namespace platform
