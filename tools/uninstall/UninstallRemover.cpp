/*
 * Works through a confirmed list on a private one-thread pool and sends each record down one of
 * three routes: its installer, the trash, or the two-stage executor. Records for the last two pass
 * the guard first, and a refused one is reported as failed. On the installer and trash routes
 * removeOne() tells the delegate itself; the executor makes its own report. Delegate calls from
 * removeOne() therefore arrive on the pool's thread, and the delegate must outlive the list under
 * way.
 */
#include "tools/uninstall/UninstallRemover.h"

#include "base/Log.h"
#include "exec/FileRemoval.h"
#include "platform/Platform.h"
#include "tools/uninstall/RemovalGuard.h"

UninstallRemover::UninstallRemover()
{
    m_queue.setMaxThreadCount(1);
}

UninstallRemover::~UninstallRemover()
{
    // The queued task uses this object, so it has to finish before the members go.
    m_queue.waitForDone();
}

void UninstallRemover::setDelegate(AsMDeleteExecutorDelegate* delegate)
{
    m_delegate.store(delegate);
    m_executor.setDelegate(delegate);
}

void UninstallRemover::executeDelete(const QList<AMAppItemPtr>& items)
{
    m_queue.start([this, items] {
        for (const AMAppItemPtr& item : items)
            removeOne(item);
    });
}

void UninstallRemover::waitForDone()
{
    m_queue.waitForDone();
}

void UninstallRemover::removeOne(const AMAppItemPtr& item)
{
    AsMDeleteExecutorDelegate* delegate = m_delegate.load();
    if (item->isInstallerItem()) {
        QString error;
        const bool removed = platform::current().appInventory().removeWithInstaller(item->origin, &error);
        if (!removed)
            blog("--uninstall package error ---::%@ %@", item->origin.package, error);
        if (delegate)
            removed ? delegate->deleteRelatedFile(item) : delegate->deleteRelatedFileFail(item);
        return;
    }
    if (RemovalGuard::refuses(item->path())) {
        if (delegate)
            delegate->deleteRelatedFileFail(item);
        return;
    }
    if (m_toTrash) {
        QString error;
        const bool moved = exec::FileRemoval::trash(exec::FileRemoval::fileSystemRepresentation(item->path()),
                                                    &error) == exec::FileRemoval::Result::Removed;
        if (!moved)
            blog("--trash file error ---::%@", error);
        if (delegate)
            moved ? delegate->deleteRelatedFile(item) : delegate->deleteRelatedFileFail(item);
        return;
    }
    m_executor.removeTrahFile(item); // reports to the same delegate
}
