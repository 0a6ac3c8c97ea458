#pragma once
// Removes a list of items on a background thread, plainly first and with administrator rights
// when that fails, and reports each result to its delegate in list order. One per uninstall
// window, which owns it; the rights it gets are its own and are released when it goes.
//
// executeDelete may be called from any thread and returns at once; lists given one after another
// are removed one after another. The delegate must outlive the executor or be cleared first; the
// destructor waits for the removal under way.

#include "exec/AsMDeleteExecutorDelegate.h"
#include "exec/AuthorizationSession.h"

#include <QList>
#include <QThreadPool>

#include <atomic>
#include <memory>

class AsMDeleteExecutor {
public:
    using Item = std::shared_ptr<DeletableItem>;

    // service null: the current platform's rights service.
    explicit AsMDeleteExecutor(platform::Authorization* service = nullptr);
    ~AsMDeleteExecutor();
    AsMDeleteExecutor(const AsMDeleteExecutor&) = delete;
    AsMDeleteExecutor& operator=(const AsMDeleteExecutor&) = delete;

    // Copies the list and removes its items on the background thread.
    void executeDelete(const QList<Item>& items);
    // Blocks until every list handed over so far is done.
    void waitForDone();

    // The removal of one item, with its report.
    bool removeTrahFile(const Item& item);
    // Privileged removal with this executor's rights; the caller has acquired them.
    bool authDeleteAtPath(const QString& path);

    bool allocAuthorization();
    platform::Authorization::Ref authorizationRef();
    bool freeAuthorization();

    AsMDeleteExecutorDelegate* delegate() const { return m_delegate.load(); }
    void setDelegate(AsMDeleteExecutorDelegate* delegate) { m_delegate.store(delegate); }

private:
    exec::AuthorizationSession m_session;
    std::atomic<AsMDeleteExecutorDelegate*> m_delegate{nullptr};
    QThreadPool m_queue; // one thread: lists are removed in the order given
};
