/*
 * Lists, adds and removes the programs started at login. The list logic works against an abstract
 * list interface, and on macOS that interface is implemented with the LaunchServices shared file
 * list; on other systems the factory returns the XDG autostart implementation instead. Every
 * operation opens the list afresh, takes a snapshot where it needs the entries, and lets the list
 * go at the end. Entries are only borrowed from the snapshot, so they must be used while that list
 * object lives. A separate observer keeps a list of its own open to report changes.
 */
#include "platform/macos/SharedFileListLoginItems.h"

#include "platform/linux/XdgAutostart.h"

#ifdef Q_OS_MACOS
#include <CoreServices/CoreServices.h>
#endif

namespace platform {

SharedFileListLoginItems::SharedFileListLoginItems(std::unique_ptr<SharedFileListApi> api)
    : m_api(std::move(api))
{
}

QString SharedFileListLoginItems::pathOfURL(const QUrl& url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QList<LoginItem> SharedFileListLoginItems::snapshot() const
{
    QList<LoginItem> items;
    const std::unique_ptr<SharedFileList> list = m_api->create();
    // A list that cannot be opened looks the same to the caller as an empty one.
    if (!list)
        return items;
    for (const SharedFileList::Item entry : list->copySnapshot()) {
        const std::optional<QUrl> url = list->itemResolve(entry);
        // Entries whose target cannot be resolved are left out of the result.
        if (!url)
            continue;
        LoginItem item;
        const QString bundle = m_api->bundlePath(*url);
        // The bundle's own path is preferred; the plain URL path serves for items that are not
        // bundles.
        item.path = bundle.isEmpty() ? pathOfURL(*url) : bundle;
        items.append(item);
    }
    return items;
}

bool SharedFileListLoginItems::insertItem(const QString& path)
{
    const std::unique_ptr<SharedFileList> list = m_api->create();
    return list && list->insertItemURL(QUrl::fromLocalFile(path));
}

// Removes every entry that resolves to the path, duplicates included, and returns how many went.
// The path must come without a trailing slash, because pathOfURL strips it from the other side of
// the comparison.
int SharedFileListLoginItems::removeItemsWithPath(const QString& path)
{
    const std::unique_ptr<SharedFileList> list = m_api->create();
    if (!list)
        return 0;
    int removed = 0;
    for (const SharedFileList::Item entry : list->copySnapshot()) {
        const std::optional<QUrl> url = list->itemCopyResolvedURL(entry);
        if (url && pathOfURL(*url) == path && list->itemRemove(entry))
            ++removed;
    }
    return removed;
}

#ifdef Q_OS_MACOS
namespace {

// Returns an empty URL if the text does not fit the buffer. The string is obtained by a Get call,
// so it is not released here.
QUrl toQUrl(CFURLRef url)
{
    const CFStringRef s = CFURLGetString(url);
    char buf[4096];
    return CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8) ? QUrl(QString::fromUtf8(buf))
                                                                         : QUrl();
}

// Takes over the list reference it is given and releases it at the end, so that reference must not
// be null. Items are bare pointers into m_snapshot: they become invalid with the next
// copySnapshot() or when the object is destroyed.
class SessionLoginItems : public SharedFileList {
public:
    explicit SessionLoginItems(LSSharedFileListRef list) : m_list(list) {}
    ~SessionLoginItems() override
    {
        if (m_snapshot)
            CFRelease(m_snapshot);
        CFRelease(m_list);
    }
    QList<Item> copySnapshot() override
    {
        if (m_snapshot)
            CFRelease(m_snapshot);
        UInt32 seed = 0;
        m_snapshot = LSSharedFileListCopySnapshot(m_list, &seed);
        QList<Item> items;
        // A failed snapshot is null; the test ends the loop at once and the result is empty.
        for (CFIndex i = 0; m_snapshot && i < CFArrayGetCount(m_snapshot); ++i)
            items.append(Item(CFArrayGetValueAtIndex(m_snapshot, i)));
        return items;
    }
    std::optional<QUrl> itemResolve(Item item) override
    {
        CFURLRef url = nullptr;
        // Listing must not raise dialogs or mount volumes merely to find out where an entry
        // points.
        const UInt32 flags = kLSSharedFileListNoUserInteraction | kLSSharedFileListDoNotMountVolumes;
        if (LSSharedFileListItemResolve(LSSharedFileListItemRef(item), flags, &url, nullptr) != noErr || !url)
            return std::nullopt;
        const QUrl out = toQUrl(url);
        CFRelease(url);
        return out;
    }
    std::optional<QUrl> itemCopyResolvedURL(Item item) override
    {
        // Passes no flags, so the limits on user interaction and mounting set in itemResolve do
        // not apply here.
        CFURLRef url = LSSharedFileListItemCopyResolvedURL(LSSharedFileListItemRef(item), 0, nullptr);
        if (!url)
            return std::nullopt;
        const QUrl out = toQUrl(url);
        CFRelease(url);
        return out;
    }
    bool insertItemURL(const QUrl& url) override
    {
        const QByteArray bytes = url.toEncoded();
        CFURLRef ref = CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.constData()),
                                            bytes.size(), kCFStringEncodingUTF8, nullptr);
        if (!ref)
            return false;
        LSSharedFileListItemRef item = LSSharedFileListInsertItemURL(m_list, kLSSharedFileListItemLast,
                                                                     nullptr, nullptr, ref, nullptr, nullptr);
        CFRelease(ref);
        if (item)
            CFRelease(item);
        // The reference has been released by now; only the pointer is compared with null, nothing
        // is read through it.
        return item != nullptr;
    }
    bool itemRemove(Item item) override
    {
        return LSSharedFileListItemRemove(m_list, LSSharedFileListItemRef(item)) == noErr;
    }

private:
    LSSharedFileListRef m_list;
    CFArrayRef m_snapshot = nullptr;
};

LSSharedFileListRef openSessionList()
{
    return LSSharedFileListCreate(nullptr, kLSSharedFileListSessionLoginItems, nullptr);
}

class SessionObserver : public LoginItemsObserver {
public:
    SessionObserver() : m_list(openSessionList())
    {
        // Registers this object's address as the callback context, so the object must stay in
        // place until the destructor unregisters it. Changes are delivered on the main run loop.
        if (m_list)
            LSSharedFileListAddObserver(m_list, CFRunLoopGetMain(), kCFRunLoopCommonModes,
                                        &SessionObserver::changed, this);
    }
    ~SessionObserver() override
    {
        if (!m_list)
            return;
        // Removal has to name the same list, run loop, mode, callback and context as the
        // registration, and comes before the list is released.
        LSSharedFileListRemoveObserver(m_list, CFRunLoopGetMain(), kCFRunLoopCommonModes,
                                       &SessionObserver::changed, this);
        CFRelease(m_list);
    }

private:
    // Static because the C interface takes a plain function; the context brings back the object.
    static void changed(LSSharedFileListRef, void* context)
    {
        emit static_cast<SessionObserver*>(context)->listDidChange();
    }
    LSSharedFileListRef m_list;
};

class LaunchServicesApi : public SharedFileListApi {
public:
    std::unique_ptr<SharedFileList> create() override
    {
        LSSharedFileListRef list = openSessionList();
        // Ownership of the opened list passes to the wrapper, which releases it.
        return list ? std::make_unique<SessionLoginItems>(list) : nullptr;
    }
    QString bundlePath(const QUrl& url) override
    {
        const QByteArray bytes = url.toEncoded();
        CFURLRef ref = CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.constData()),
                                            bytes.size(), kCFStringEncodingUTF8, nullptr);
        if (!ref)
            return {};
        // Stays empty if no bundle can be made from the URL, which tells snapshot() to use the
        // URL's own path.
        QString path;
        if (CFBundleRef bundle = CFBundleCreate(nullptr, ref)) {
            if (CFURLRef bundleUrl = CFBundleCopyBundleURL(bundle)) {
                path = SharedFileListLoginItems::pathOfURL(toQUrl(bundleUrl));
                CFRelease(bundleUrl);
            }
            CFRelease(bundle);
        }
        CFRelease(ref);
        return path;
    }
    std::unique_ptr<LoginItemsObserver> addObserver() override { return std::make_unique<SessionObserver>(); }
};

} // namespace

std::unique_ptr<LoginItems> makeMacLoginItems()
{
    return std::make_unique<SharedFileListLoginItems>(std::make_unique<LaunchServicesApi>());
}
#else
std::unique_ptr<LoginItems> makeMacLoginItems()
{
    return std::make_unique<XdgAutostart>();
}
#endif

} // namespace platform
