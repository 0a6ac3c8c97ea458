#pragma once

#include "platform/LoginItems.h"

#include <QUrl>

#include <optional>

namespace platform {

// One opened session login-items list (LSSharedFileListCreate with
// kLSSharedFileListSessionLoginItems). Items are the list's own references, valid while it is open.
class SharedFileList {
public:
    using Item = quintptr;
    virtual ~SharedFileList() = default;
    // LSSharedFileListCopySnapshot: the entries in the system's order.
    virtual QList<Item> copySnapshot() = 0;
    // LSSharedFileListItemResolve: the entry's file URL; none when it cannot be resolved.
    virtual std::optional<QUrl> itemResolve(Item item) = 0;
    // LSSharedFileListItemCopyResolvedURL (macOS 10.10 and later; none before).
    virtual std::optional<QUrl> itemCopyResolvedURL(Item item) = 0;
    // LSSharedFileListInsertItemURL at kLSSharedFileListItemLast, no name, icon or properties.
    virtual bool insertItemURL(const QUrl& url) = 0;
    // LSSharedFileListItemRemove.
    virtual bool itemRemove(Item item) = 0;
};

// The system calls behind the login items of a Mac.
class SharedFileListApi {
public:
    virtual ~SharedFileListApi() = default;
    // LSSharedFileListCreate; null when the list cannot be opened.
    virtual std::unique_ptr<SharedFileList> create() = 0;
    // The bundle path of a URL (NSBundle bundleWithURL:, bundlePath); empty when it names no bundle.
    virtual QString bundlePath(const QUrl& url) = 0;
    // LSSharedFileListAddObserver on the main run loop (common modes), until the observer is gone.
    virtual std::unique_ptr<LoginItemsObserver> addObserver() = 0;
};

// The login items of a Mac: each call opens the list afresh. A listed path is the resolved URL's
// path (percent escapes decoded), or its bundle path; entries that do not resolve are left out
// and cannot be removed. A removal matches every entry whose resolved URL has the path.
class SharedFileListLoginItems : public LoginItems {
public:
    explicit SharedFileListLoginItems(std::unique_ptr<SharedFileListApi> api);
    QList<LoginItem> snapshot() const override;
    bool insertItem(const QString& path) override;
    int removeItemsWithPath(const QString& path) override;
    QString applicationsFolder() const override { return QStringLiteral("/Applications"); }
    std::unique_ptr<LoginItemsObserver> addObserver() override { return m_api->addObserver(); }

    // A file URL's path as the list shows it: decoded, without "file://" and a trailing "/".
    static QString pathOfURL(const QUrl& url);

private:
    std::unique_ptr<SharedFileListApi> m_api;
};

// The login items of the macOS flavour: the system's list on a Mac; elsewhere (tests, a mounted
// macOS volume) the host's autostart entries.
std::unique_ptr<LoginItems> makeMacLoginItems();

} // namespace platform
