/*
 * Builds the warning about media where overwriting may not reach the old data. It walks the ticked
 * records, looks up the volume behind each one's folder, and gathers two flags over the whole
 * list, so each kind of medium adds at most one line however many items lie on it.
 */
#include "tools/shredder/EraseMediumCheck.h"

#include "platform/Platform.h"

#include <QFileInfo>

bool EraseMediumCheck::isCopyOnWrite(const QString& fileSystemType)
{
    const QString t = fileSystemType.toLower();
    return t == QLatin1String("btrfs") || t == QLatin1String("zfs") || t == QLatin1String("bcachefs");
}

QString EraseMediumCheck::warningFor(const FileObjList& records)
{
    platform::FileSystems& fs = platform::current().fileSystems();
    bool solidState = false, copyOnWrite = false;
    QStringList seenVolumes;
    for (const FileObjPtr& record : records) {
        if (!record->isSelect)
            continue;
        // Ask about the folder holding the item: a link is judged where it lies, not where it points.
        const QString where = QFileInfo(record->url).absolutePath();
        const platform::VolumeInfo volume = fs.volumeInfo(where);
        const QString key = volume.volume + QLatin1Char('|') + volume.description;
        // Only a successful lookup may be skipped as already seen: failed ones could share a key
        // and still lie on different volumes.
        if (volume.result && seenVolumes.contains(key))
            continue;
        seenVolumes << key;
        copyOnWrite = copyOnWrite || isCopyOnWrite(volume.type);
        // The || stops asking for the medium once one solid-state drive has been found.
        solidState = solidState || fs.medium(where) == platform::Medium::SolidState;
    }
    QStringList lines;
    if (solidState)
        lines << QStringLiteral(
            "所选项目位于固态硬盘上：固态硬盘会把新数据写到别处，覆盖写入无法保证旧数据被彻底清除。");
    if (copyOnWrite)
        lines << QStringLiteral("所选项目位于写时复制文件系统（btrfs、zfs）上：覆盖的数据会写到新的位置，旧的"
                                "数据块可能仍留在磁盘上。");
    return lines.join(QLatin1Char('\n'));
}
