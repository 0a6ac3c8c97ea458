#pragma once

#include "platform/FileSystems.h"

#include <memory>

namespace platform {

// On a Mac: the type and mount from statfs (f_fstypename, f_mntonname), the immutable flag as
// the user flag UF_IMMUTABLE through chflags; the medium is not probed. On any other host this
// flavour answers with the host's own file systems.
class MacFileSystems : public FileSystems {
public:
    MacFileSystems();
    ~MacFileSystems() override;
    VolumeInfo volumeInfo(const QString& path) const override;
    Medium medium(const QString& path) const override;
    bool isImmutable(const QString& path) const override;
    bool clearImmutable(const QString& path) override;

private:
    std::unique_ptr<FileSystems> m_host;
};

} // namespace platform
