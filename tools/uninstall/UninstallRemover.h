#pragma once
// Removes the records an uninstall confirmed, one after another in list order on one background
// thread, and reports each to its delegate exactly as the removal service does: files through the
// service's two-stage removal (AsMDeleteExecutor), applications that an installer put there
// through that installer (platform AppInventory), protected folders never (RemovalGuard: reported
// as failed). One per confirmation window; the destructor waits for the list under way.

#include "exec/AsMDeleteExecutor.h"
#include "tools/uninstall/AMAppItem.h"

#include <QThreadPool>

class UninstallRemover {
public:
    UninstallRemover();
    ~UninstallRemover();

    void setDelegate(AsMDeleteExecutorDelegate* delegate);
    // Files go to the trash of their own file system instead; one that cannot (another file
    // system, or it needs administrator rights) stays where it is and is reported as failed,
    // never deleted. Installers still remove what they installed. Set before executeDelete.
    void setMovesToTrash(bool on) { m_toTrash = on; }
    // Returns at once; the records are removed on the background thread.
    void executeDelete(const QList<AMAppItemPtr>& items);
    void waitForDone();

    AsMDeleteExecutor& deleteExecutor() { return m_executor; }

private:
    void removeOne(const AMAppItemPtr& item);

    AsMDeleteExecutor m_executor;
    bool m_toTrash = false;
    std::atomic<AsMDeleteExecutorDelegate*> m_delegate{nullptr};
    QThreadPool m_queue; // one thread: list order
};
