#pragma once
// File-system answers chosen by the test, and a record of the immutable flags cleared.

#include "platform/FileSystems.h"
#include "tests/support/TestEnv.h"

#include <QMap>
#include <QStringList>

class FakeFileSystems : public platform::FileSystems {
public:
    QMap<QString, QString> types;          // path prefix -> type ("ntfs", "btrfs" ...)
    QMap<QString, platform::Medium> media; // path prefix -> medium
    QStringList immutable;                 // paths with the flag set
    QStringList cleared;
    QString clearedMarker; // written when a flag is cleared, if set

    platform::VolumeInfo volumeInfo(const QString& path) const override
    {
        platform::VolumeInfo info;
        info.result = true;
        info.volume = QStringLiteral("/");
        info.writable = true;
        info.type = QStringLiteral("ext4");
        for (auto it = types.begin(); it != types.end(); ++it)
            if (path.startsWith(it.key()))
                info.type = it.value();
        return info;
    }
    platform::Medium medium(const QString& path) const override
    {
        for (auto it = media.begin(); it != media.end(); ++it)
            if (path.startsWith(it.key()))
                return it.value();
        return platform::Medium::Rotational;
    }
    bool isImmutable(const QString& path) const override { return immutable.contains(path); }
    bool clearImmutable(const QString& path) override
    {
        immutable.removeAll(path);
        cleared << path;
        if (!clearedMarker.isEmpty())
            TestEnv::writeFile(clearedMarker, path.toUtf8());
        return true;
    }
};
