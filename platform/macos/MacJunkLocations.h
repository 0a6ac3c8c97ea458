#pragma once
// The junk locations of the Mac, every absolute path resolved below the system root of the
// installed platform's paths. The user is the platform's user name; "~" is its home folder.

#include "platform/JunkLocations.h"

namespace platform {

class MacJunkLocations : public JunkLocations {
protected:
    void systemJunk(QList<JunkLocation>& array) const override;
    void applicationJunk(QList<JunkLocation>& array) const override;
    void mailAttachments(QList<JunkLocation>& array) const override;
    void trashPaths(QList<JunkLocation>& array) const override;
    void cleanerxCode(QList<JunkLocation>& array) const override;

private:
    void addContainerCaches(QList<JunkLocation>& array) const;

    QString home() const;
    QString resolve(const QString& macPath) const;
};

} // namespace platform
