/*
 * Carries out, or only reports, the chosen action on the copies of each duplicate group.
 * runDuplicateActions picks the copy to keep and sends the others through act, which either
 * describes the plan or passes the copy on to removeCopy or to the linker. Every outcome comes
 * back as a Done, whose result word drives both the counters and the printed rows. Rows are
 * gathered over all groups and written to standard output in one go at the end, followed by a
 * summary on standard error when an action was asked for.
 */
#include "cli/DuplicateActions.h"

#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "common/CommUti.h"
#include "exec/FileRemoval.h"

#include <cstdio>

namespace {

using Act = DuplicateActionOptions::Act;
using exec::DuplicateLinker;

// What happened to one copy that is not kept.
struct Done {
    QByteArray path;
    // Also "trashed" and "leave". isFailure and the counters in runDuplicateActions compare these
    // words as text, so a new word counts as neither done nor a problem until it is added there.
    QByteArray result; // planned, replaced, already-linked, removed, refused, failed, copy
    // When empty, the reason is left out of both the JSON and the plain text.
    QString reason;
    // Bytes gained, or in a dry run the bytes that would be.
    quint64 freed = 0;
};

// The action's name in JSON and the word a dry run prints before a copy that is not kept.
struct ActNames {
    const char* json;
    const char* planned;
};
// The trash flag matters only together with Delete. LinkHard, for instance, gives "link-hard" in
// JSON and "link" in a dry run's rows.
ActNames namesOf(Act act, bool trash = false)
{
    if (act == Act::Delete && trash)
        return {"trash", "trash"};
    switch (act) {
    case Act::LinkHard:
        return {"link-hard", "link"};
    case Act::LinkReflink:
        return {"link-reflink", "reflink"};
    case Act::Delete:
        return {"delete", "delete"};
    case Act::None:
        break;
    }
    return {"none", "copy"};
}

// The linker's status name becomes the result word unchanged, so those names must match the words
// counted in runDuplicateActions.
Done fromLinker(const QByteArray& path, const DuplicateLinker::Result& r)
{
    return {path, r.statusName(), r.text(), r.freed};
}

// Checks the kept copy first, then the copy to go, and touches the disk only when both checks
// pass. A failed check is reported in the linker's terms under the copy's path.
Done removeCopy(const QByteArray& location, const SimpleNodeData& kept, const SimpleNodeData& copy, bool trash)
{
    // Never remove a copy unless the kept one is still there as it was listed.
    DuplicateLinker::Result why;
    if (!DuplicateLinker::verify(location, DuplicateKeep::listed(kept), &why)) {
        // The row names the copy, so the reason has to say that it was the kept file that failed;
        // the status set by verify stays.
        why.reason = DuplicateLinker::Reason::KeptChanged;
        return fromLinker(copy.rawPath, why);
    }
    // The copy itself must also still match its listing, or it is left alone.
    if (!DuplicateLinker::verify(location, DuplicateKeep::listed(copy), &why))
        return fromLinker(copy.rawPath, why);
    QString error;
    if (trash) {
        // The trash keeps the bytes: nothing is freed until it is emptied.
        const auto r = exec::FileRemoval::trash(location, copy.rawPath, &error);
        if (r == exec::FileRemoval::Result::Removed)
            return {copy.rawPath, "trashed", {}, 0};
        return {copy.rawPath, r == exec::FileRemoval::Result::Refused ? "refused" : "failed", error, 0};
    }
    // Only Removed credits the file size as freed. Failed leaves the switch for the common return
    // below it.
    switch (exec::FileRemoval::remove(location, copy.rawPath, &error)) {
    case exec::FileRemoval::Result::Removed:
        return {copy.rawPath, "removed", {}, copy.fileSize};
    case exec::FileRemoval::Result::Refused:
        return {copy.rawPath, "refused", error, 0};
    case exec::FileRemoval::Result::Failed:
        break;
    }
    return {copy.rawPath, "failed", error, 0};
}

Done act(const QByteArray& location, const DuplicateActionOptions& options, const SimpleNodeData& group,
         const SimpleNodeData& kept, const SimpleNodeData& copy)
{
    // Tested before yes: with no action chosen the copies are merely listed, even when --yes is
    // given.
    if (options.act == Act::None)
        return {copy.rawPath, "copy", {}, 0};
    // A dry run stops here, before anything is changed. Two copies of 1000 bytes add up to 2000
    // planned bytes for a delete, but 0 for the trash.
    if (!options.yes)
        return {copy.rawPath, "planned", {}, options.trash ? 0 : copy.fileSize};
    if (options.act == Act::Delete)
        return removeCopy(location, kept, copy, options.trash);
    // Linking works on single files, so a bundle is turned down here. The result is built by hand
    // so that it is reported like the linker's own.
    if (DuplicateKeep::isBundleGroup(group)) {
        DuplicateLinker::Result r;
        r.status = DuplicateLinker::Status::Refused;
        r.reason = DuplicateLinker::Reason::NotRegularFile;
        return fromLinker(copy.rawPath, r);
    }
    // None and Delete have returned above, so whatever is not LinkHard is LinkReflink.
    const auto kind = options.act == Act::LinkHard ? DuplicateLinker::Kind::Hard : DuplicateLinker::Kind::Reflink;
    return fromLinker(copy.rawPath, DuplicateLinker::replace(location, DuplicateKeep::listed(kept),
                                                             DuplicateKeep::listed(copy), kind));
}

bool isFailure(const Done& d)
{
    return d.result == "refused" || d.result == "failed";
}

} // namespace

// Takes each group from choice to output. With three leaves of 1000 bytes and index 1 kept, leaves
// 0 and 2 go through act; a delete that succeeds on both gives copies 2, done 2 and freed 2000.
int runDuplicateActions(const QByteArray& location, const TreeNode::Ptr& root, const DuplicateActionOptions& options)
{
    JsonWriter writer;
    QByteArray text;
    quint64 freed = 0, done = 0, problems = 0, copies = 0;
    if (options.json)
        writer.beginObject()
            .key("action")
            .value(namesOf(options.act, options.trash).json)
            .key("dryRun")
            .value(!options.yes || options.act == Act::None)
            .key("groups")
            .beginArray();
    bool firstGroup = true;
    for (const TreeNode::Ptr& groupNode : root->children()) {
        const SimpleNodeData& group = *simpleData(groupNode);
        const QList<TreeNode::Ptr> leaves = groupNode->children();
        // An index into leaves, so copiesOf has to list the copies in the order of children(). It
        // is negative when no copy fits the rule.
        const qsizetype kept = DuplicateKeep::choose(options.keep, DuplicateKeep::copiesOf(*groupNode));
        QList<Done> results;
        for (qsizetype i = 0; i < leaves.size(); ++i) {
            if (i == kept)
                continue;
            const SimpleNodeData& copy = *simpleData(leaves[i]);
            // The sign is tested first because leaves[kept] would be out of range. Without a kept
            // copy every leaf is reported as "leave" and none is touched.
            Done d = kept < 0 ? Done{copy.rawPath, "leave", QStringLiteral("no copy in the chosen folder"), 0}
                              : act(location, options, group, *simpleData(leaves[kept]), copy);
            ++copies;
            freed += d.freed;
            if (isFailure(d))
                ++problems;
            else if (d.result == "replaced" || d.result == "already-linked" || d.result == "removed" ||
                     d.result == "trashed")
                ++done;
            results.append(d);
        }
        if (options.json) {
            writer.beginObject()
                .key("kind")
                .value(DuplicateKeep::isBundleGroup(group) ? "bundle" : "file")
                .key("bytes")
                .value(quint64(group.fileSize))
                .key("keep");
            // The key is present for every group; null says that no copy was chosen.
            if (kept >= 0)
                writer.value(simpleData(leaves[kept])->rawPath);
            else
                writer.null();
            writer.key("copies").beginArray();
            for (const Done& d : std::as_const(results)) {
                writer.beginObject().key("path").value(d.path).key("result").value(d.result);
                if (!d.reason.isEmpty())
                    writer.key("reason").value(d.reason);
                writer.key("freed").value(d.freed).endObject();
            }
            writer.endArray().endObject();
        } else {
            // An empty record separates two groups, so with -0 a second NUL follows the last row
            // of a group.
            if (!firstGroup)
                text += options.end;
            if (kept >= 0)
                text += "keep\t" + simpleData(leaves[kept])->rawPath + options.end;
            for (const Done& d : std::as_const(results)) {
                // A dry run prints the verb instead of "planned", such as "delete", a tab and the
                // path.
                const QByteArray word =
                    d.result == "planned" ? QByteArray(namesOf(options.act, options.trash).planned) : d.result;
                text += word + '\t' + d.path;
                if (!d.reason.isEmpty())
                    text += '\t' + d.reason.toUtf8();
                text += options.end;
            }
        }
        firstGroup = false;
    }
    if (options.json) {
        writer.endArray().key("freed").value(freed).key("problems").value(problems).endObject();
        cliWrite(writer.data() + '\n');
    } else {
        cliWrite(text);
    }

    const QByteArray size = CommUti::convertVolSpace(freed).toUtf8();
    // Sent to standard error, so standard output holds nothing but the rows or the JSON.
    if (options.act != Act::None && !options.yes)
        std::fprintf(stderr, "dry run: %s %llu copies, %s would be freed; nothing was changed (add --yes)\n",
                     namesOf(options.act, options.trash).planned, static_cast<unsigned long long>(copies),
                     size.constData());
    else if (options.act != Act::None)
        std::fprintf(stderr, "%llu of %llu copies done, %llu not, %s freed\n", static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(copies), static_cast<unsigned long long>(problems),
                     size.constData());
    // Copies marked "leave" are not problems and do not change the exit status.
    return problems ? 1 : 0;
}
