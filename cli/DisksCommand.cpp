// brindle disks [--json]: the volumes as the disk manager lists them, internal ones first, in
// inventory order within each group.

#include "cli/CliCommand.h"
#include "cli/SyslogOnly.h"
#include "cli/JsonWriter.h"
#include "tools/disk/CVolumeMgr.h"
#include "tools/disk/VolumeObj.h"

namespace {

// Finds this command's row in the table; runDisks needs it for the usage line of an argument
// error.
const CliCommand& disksCommand()
{
    for (const CliCommand& c : cliCommands()) {
        if (qstrcmp(c.name, "disks") == 0)
            return c;
    }
    // Reached only if no row is named "disks". The compiler may assume that never happens, so the
    // name here and the one in the table must change together.
    Q_UNREACHABLE();
}

// Sizes go out as plain numbers, unlike the ready-made size strings of text().
QByteArray json(const QList<VolumeObjPtr>& volumes)
{
    JsonWriter w;
    w.beginObject().key("volumes").beginArray();
    for (const VolumeObjPtr& v : volumes) {
        w.beginObject();
        w.key("name").value(v->volumeName);
        w.key("device").value(v->volumePath);
        w.key("uuid").value(v->diskUUID);
        w.key("type").value(v->diskType);
        w.key("mountPoint").value(v->volumeMountPoint);
        w.key("bytes").value(v->volumeTotalSizeNum);
        w.key("freeBytes").value(v->volumeFreeSizeNum);
        w.key("internal").value(!v->bCanEject);
        w.key("ejectable").value(v->bCanEject);
        w.key("mounted").value(v->isVolumeMounted());
        w.endObject();
    }
    w.endArray().endObject();
    return w.data() + '\n';
}

QByteArray text(const QList<VolumeObjPtr>& volumes)
{
    QByteArray out;
    bool external = false;
    for (const VolumeObjPtr& v : volumes) {
        // A heading is due at the first volume and wherever the group changes. The first test is
        // needed because external starts as false: a list opening with an internal volume would
        // otherwise get no heading. Two internal volumes and one external give headings before the
        // first and the third. Ungrouped input would repeat headings.
        if (v == volumes.first() || v->bCanEject != external) {
            external = v->bCanEject;
            out += external ? "外部磁盘\n" : "内部磁盘\n";
        }
        out += "  " + v->volumeName.toUtf8() + "  " + v->volumePath.toUtf8() + "  " + v->diskType.toUtf8() +
               "  " + v->volumeFreeSize.toUtf8() + " / " + v->volumeTotalSize.toUtf8();
        // A volume without a mount point simply has a shorter line.
        if (!v->volumeMountPoint.isEmpty())
            out += "  " + v->volumeMountPoint.toUtf8();
        out += '\n';
    }
    return out;
}

} // namespace

int runDisks(const QStringList& args)
{
    bool asJson = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            asJson = true;
        else
            return cliUsageError(disksCommand(), QStringLiteral("disks: unexpected argument %1").arg(a));
    }
    // A named object, so it lives until runDisks returns; an unnamed temporary would be gone
    // before the inventory starts.
    const SyslogOnly quiet; // the inventory's log lines are not the command's output
    const std::optional<QList<QVariantMap>> infos = CVolumeMgr().enumDiskVolumesInfo();
    // Only a missing list is a failure. An empty one prints an empty array or no text and still
    // returns 0.
    if (!infos) {
        std::fprintf(stderr, "brindle: disks: diskutil gave no list of disks\n");
        return 1;
    }
    // The screen's order: the internal group, then the external one.
    QList<VolumeObjPtr> internal, external;
    // Appending keeps the inventory order inside each group, and joining the groups afterwards
    // gives text() the grouped order it relies on.
    for (const QVariantMap& info : *infos) {
        VolumeObjPtr v = VolumeObj::fromVolumeInfo(info);
        (v->bCanEject ? external : internal).append(v);
    }
    const QList<VolumeObjPtr> volumes = internal + external;
    cliWrite(asJson ? json(volumes) : text(volumes));
    return 0;
}
