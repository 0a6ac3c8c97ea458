/*
 * Removes a list of items in the background and reports each outcome to a delegate. executeDelete
 * queues a batch, and removeTrahFile handles one item: plain removal first, then removal with
 * rights if the plain one failed. The session keeps the rights between items. The queue must be
 * drained before the executor goes away, which the destructor sees to.
 */
#include "exec/AsMDeleteExecutor.h"

#include "base/Log.h"
#include "exec/FileRemoval.h"

using exec::FileRemoval;

namespace {
// Matched by position to the session's steps, so a text must not be moved or left out.
const exec::AuthorizationTexts kTexts{
    "Error Creating Initial Authorization: %d",
    "Copy Rights Unsuccessful: %d",
    "Make ExternalForm Unsuccessful: %d",
    "Creat authorization failed: %d",
    "Copy authorization failed: %d",
    "Get authoriztion failed: %d",
    "Free authorization failed: %d",
};
} // namespace

AsMDeleteExecutor::AsMDeleteExecutor(platform::Authorization* service) : m_session(kTexts, service)
{
    // With a single thread, batches and the items in them run one after another, and two queued
    // removals never use the session at once.
    m_queue.setMaxThreadCount(1);
}

AsMDeleteExecutor::~AsMDeleteExecutor()
{
    // Queued work uses this object and its session, so it must finish before the rights are
    // released and the members destroyed.
    m_queue.waitForDone();
    m_session.freeAuthorization();
}

void AsMDeleteExecutor::executeDelete(const QList<Item>& items)
{
    // The list is captured by value, so the caller may change or drop its own while the batch
    // waits.
    m_queue.start([this, items] {
        for (const Item& item : items)
            removeTrahFile(item);
    });
}

void AsMDeleteExecutor::waitForDone()
{
    m_queue.waitForDone();
}

bool AsMDeleteExecutor::removeTrahFile(const Item& item)
{
    // A null item becomes an empty path instead of being dereferenced, and it still reaches the
    // delegate below.
    const QString path = item ? item->path() : QString();
    const QByteArray fsPath = FileRemoval::fileSystemRepresentation(path);
    bool removed = false;
    if (FileRemoval::isRemovablePath(fsPath)) {
        if (!FileRemoval::isDeletableFileAtPath(fsPath)) {
            QString ignored;
            // The result is ignored on purpose: the removal itself decides what happens next.
            FileRemoval::makeDeletable(fsPath, &ignored);
        }
        const FileRemoval::Result plain = FileRemoval::remove(fsPath);
        removed = plain == FileRemoval::Result::Removed;
        // A link or mount point met on the way is no case for more rights.
        if (plain == FileRemoval::Result::Failed) {
            // Rights are first needed here, so a batch whose plain removals succeed never asks for
            // them.
            if (!allocAuthorization()) {
                blog("Alloc authorization failed!!!");
            } else {
                removed = authDeleteAtPath(path);
                if (!removed)
                    blog("Clean file by authorization failed: %@", path);
            }
        }
    }
    // The pointer is loaded once, so the test and the call use the same delegate even if it is
    // changed meanwhile. For queued items the callback runs on the queue's thread, and the next
    // item waits until it returns.
    if (AsMDeleteExecutorDelegate* delegate = m_delegate.load()) {
        if (removed)
            delegate->deleteRelatedFile(item);
        else
            delegate->deleteRelatedFileFail(item);
    }
    return removed;
}

bool AsMDeleteExecutor::authDeleteAtPath(const QString& path)
{
    return m_session.removeWithRights(FileRemoval::fileSystemRepresentation(path));
}

bool AsMDeleteExecutor::allocAuthorization()
{
    return m_session.allocAuthorization();
}

platform::Authorization::Ref AsMDeleteExecutor::authorizationRef()
{
    return m_session.freshReference();
}

bool AsMDeleteExecutor::freeAuthorization()
{
    return m_session.freeAuthorization();
}
