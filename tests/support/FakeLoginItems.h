#pragma once
// A login-items list held in memory: entries in order, duplicates allowed. Every insertion and
// removal notifies the observers afterwards (queued), as a system list does; notify() stands for
// a change made elsewhere.

#include "platform/LoginItems.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class FakeLoginItems : public platform::LoginItems {
public:
    QList<platform::LoginItem> entries;
    QStringList inserted; // every insertItem, in order
    QStringList removed;  // every removeItemsWithPath, in order
    QString folder = QStringLiteral("/Applications");
    int snapshots = 0;
    // Runs inside snapshot(), on the reading thread (tests hold a read there).
    std::function<void()> onSnapshot;

    QList<platform::LoginItem> snapshot() const override
    {
        ++const_cast<FakeLoginItems*>(this)->snapshots;
        if (onSnapshot)
            onSnapshot();
        return entries;
    }
    bool insertItem(const QString& path) override
    {
        inserted << path;
        entries.append({path});
        notify();
        return true;
    }
    int removeItemsWithPath(const QString& path) override
    {
        removed << path;
        const int n =
            int(entries.removeIf([&](const platform::LoginItem& e) { return e.path == path && e.managed; }));
        if (n > 0)
            notify();
        return n;
    }
    QString applicationsFolder() const override { return folder; }
    std::unique_ptr<platform::LoginItemsObserver> addObserver() override
    {
        auto observer = std::make_unique<platform::LoginItemsObserver>();
        m_observers.append(observer.get());
        return observer;
    }
    void notify()
    {
        for (const QPointer<platform::LoginItemsObserver>& o : m_observers)
            if (o)
                QMetaObject::invokeMethod(o, &platform::LoginItemsObserver::listDidChange,
                                          Qt::QueuedConnection);
    }

private:
    QList<QPointer<platform::LoginItemsObserver>> m_observers;
};
