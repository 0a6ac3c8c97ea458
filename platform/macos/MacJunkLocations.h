#pragma once
// The junk locations of the Mac, every absolute path resolved below the system root of the
// installed platform's paths. The user is the platform's user name; "~" is its home folder.

#include "platform/JunkLocations.h"

namespace platform {

class MacJunkLocations : public JunkLocations {
public:
    void folderPath(int index, QList<JunkLocation>& array) const override;

private:
    void systemJunk(QList<JunkLocation>& array) const;
    void applicationJunk(QList<JunkLocation>& array) const;
    void addContainerCaches(QList<JunkLocation>& array) const;
    void trashPaths(QList<JunkLocation>& array) const;
    void cleanerxCode(QList<JunkLocation>& array) const;

    QString home() const;
    QString resolve(const QString& macPath) const;
};

} // namespace platform
