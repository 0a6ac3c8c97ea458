// The login items of a Mac through a fake shared file list: what a snapshot lists, what a
// removal matches, where an insertion goes, and a list that cannot be opened.

#include "platform/macos/SharedFileListLoginItems.h"

#include <QMap>
#include <gtest/gtest.h>

using platform::SharedFileList;
using platform::SharedFileListLoginItems;

namespace {

// The two URLs are separate because listing and removal use different ones: an entry with only the
// first is still listed but can't be matched for removal.
struct FakeEntry {
    std::optional<QUrl> resolved;    // what LSSharedFileListItemResolve gives
    std::optional<QUrl> resolvedURL; // what LSSharedFileListItemCopyResolvedURL gives
    int id = 0;                      // given when first seen in a snapshot
};

// Belongs to the test and outlives the fake lists, which hold only a reference to it. A new list
// is created for each call, so whatever must last between calls has to be here.
struct FakeState {
    QList<FakeEntry> entries;
    QMap<QString, QString> bundles; // URL path -> bundle path
    bool opens = true;
    int opened = 0;
    int lastId = 0;
};

class FakeList : public SharedFileList {
public:
    explicit FakeList(FakeState& s) : m_s(s) {}
    QList<Item> copySnapshot() override
    {
        QList<Item> items;
        // An item is its position plus one, so the first entry is 1 and the lookups below subtract
        // 1.
        for (qsizetype i = 0; i < m_s.entries.size(); ++i) {
            // An id is given once and never reused. It still identifies an entry after removals
            // have shifted the positions.
            if (m_s.entries[i].id == 0)
                m_s.entries[i].id = ++m_s.lastId;
            items << Item(i + 1);
        }
        // Copied after the ids are given, because itemRemove() compares the ids in this copy with
        // those of the live entries.
        m_snapshot = m_s.entries;
        return items;
    }
    // Looks in the copy, not in the live entries, so an item stays valid while others are being
    // removed. It needs a copySnapshot() on the same list first.
    std::optional<QUrl> itemResolve(Item item) override { return m_snapshot.at(item - 1).resolved; }
    std::optional<QUrl> itemCopyResolvedURL(Item item) override
    {
        return m_snapshot.at(item - 1).resolvedURL;
    }
    bool insertItemURL(const QUrl& url) override
    {
        // The id stays 0 until the next snapshot gives it one.
        m_s.entries.append({url, url});
        return true;
    }
    bool itemRemove(Item item) override
    {
        // With entries 1, 2 and 3 in the snapshot, removing item 1 moves the third entry to live
        // position 1. Item 3 still finds it, by its id. Removing the same item twice gives false
        // the second time.
        const FakeEntry& gone = m_snapshot.at(item - 1);
        return m_s.entries.removeIf([&](const FakeEntry& e) { return e.id == gone.id; }) > 0;
    }

private:
    FakeState& m_s;
    QList<FakeEntry> m_snapshot;
};

class FakeApi : public platform::SharedFileListApi {
public:
    explicit FakeApi(FakeState& s) : m_s(s) {}
    std::unique_ptr<SharedFileList> create() override
    {
        // Counted before the outcome is known, so failed attempts are included.
        ++m_s.opened;
        return m_s.opens ? std::make_unique<FakeList>(m_s) : nullptr;
    }
    QString bundlePath(const QUrl& url) override
    {
        // A path without an entry in the map gives an empty string, and the login item then keeps
        // its own path, as notes.txt does below.
        return m_s.bundles.value(SharedFileListLoginItems::pathOfURL(url));
    }
    std::unique_ptr<platform::LoginItemsObserver> addObserver() override
    {
        return std::make_unique<platform::LoginItemsObserver>();
    }

private:
    FakeState& m_s;
};

QUrl url(const char* encoded)
{
    return QUrl(QString::fromUtf8(encoded));
}

} // namespace

TEST(SharedFileListTest, SnapshotListsResolvedPathsInOrder)
{
    FakeState s;
    // Four entries give three items: the one that no longer resolves is left out without
    // disturbing the order. The two after it have no second URL and are listed all the same.
    s.entries = {
        {url("file:///Applications/Mail%20Helper.app/"), url("file:///Applications/Mail%20Helper.app/")},
        {std::nullopt, std::nullopt}, // a deleted application
        {url("file:///Users/me/%E6%96%87%E6%A1%A3/notes.txt"), std::nullopt},
        {url("file:///Applications/Tool.app/Contents/MacOS/tool"), std::nullopt},
    };
    // The entry points at the executable inside the bundle, but the item has to show the
    // application around it.
    s.bundles.insert(QStringLiteral("/Applications/Tool.app/Contents/MacOS/tool"),
                     QStringLiteral("/Applications/Tool.app"));
    SharedFileListLoginItems list(std::make_unique<FakeApi>(s));
    const QList<platform::LoginItem> items = list.snapshot();
    ASSERT_EQ(items.size(), 3);
    // The path comes out decoded and without the slash that ends a folder's URL.
    EXPECT_EQ(items[0].path, QStringLiteral("/Applications/Mail Helper.app"));
    EXPECT_EQ(items[1].path, QStringLiteral("/Users/me/文档/notes.txt"));
    EXPECT_EQ(items[2].path, QStringLiteral("/Applications/Tool.app"));
    for (const platform::LoginItem& i : items) {
        EXPECT_TRUE(i.name.isEmpty());
        EXPECT_TRUE(i.enabled);
        EXPECT_TRUE(i.managed);
    }
    EXPECT_EQ(list.applicationsFolder(), QStringLiteral("/Applications"));
}

TEST(SharedFileListTest, RemovalMatchesEveryEntryByItsResolvedURL)
{
    FakeState s;
    const QUrl app = url("file:///Applications/A%20B.app/");
    s.entries = {{app, app},
                 {url("file:///Applications/Other.app"), url("file:///Applications/Other.app")},
                 {url("file:///Applications/A%20B.app"), url("file:///Applications/A%20B.app")},
                 {app, std::nullopt}}; // before 10.10 no entry is matched
    SharedFileListLoginItems list(std::make_unique<FakeApi>(s));
    // The first and third entries match, with and without the final slash. The fourth resolves to
    // the same path but has no second URL, so it stays beside Other.app and two entries are left.
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/Applications/A B.app")), 2);
    ASSERT_EQ(s.entries.size(), 2);
    EXPECT_EQ(s.entries[0].resolved, url("file:///Applications/Other.app"));
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/Applications/Missing.app")), 0);
}

TEST(SharedFileListTest, InsertionAppendsAFileURL)
{
    FakeState s;
    s.entries = {{url("file:///Applications/First.app"), url("file:///Applications/First.app")}};
    SharedFileListLoginItems list(std::make_unique<FakeApi>(s));
    // The percent sign and the blank must be encoded when the path becomes a URL. The snapshot
    // below decodes them again, so the path has to come back unchanged.
    ASSERT_TRUE(list.insertItem(QStringLiteral("/Users/me/My 100% $file.sh")));
    ASSERT_EQ(s.entries.size(), 2);
    EXPECT_TRUE(s.entries[1].resolved->isLocalFile());
    EXPECT_EQ(list.snapshot().last().path, QStringLiteral("/Users/me/My 100% $file.sh"));
}

TEST(SharedFileListTest, AListThatCannotBeOpenedGivesNothing)
{
    FakeState s;
    s.entries = {{url("file:///Applications/First.app"), url("file:///Applications/First.app")}};
    // From here create() returns null, and each of the three calls has to cope with that by
    // itself.
    s.opens = false;
    SharedFileListLoginItems list(std::make_unique<FakeApi>(s));
    EXPECT_TRUE(list.snapshot().isEmpty());
    EXPECT_FALSE(list.insertItem(QStringLiteral("/Applications/X.app")));
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/Applications/First.app")), 0);
    EXPECT_EQ(s.opened, 3); // opened afresh for every call
    EXPECT_EQ(s.entries.size(), 1);
}
