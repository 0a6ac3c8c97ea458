/*
 * Checks how DuplicateFilesOpt turns the flat result of a search into a tree of groups and leaves,
 * and how that tree can be edited and sorted. The tests that search write small files, call
 * beginSearchAtPath and then getDuplicateFiles, whose return value tells whether a tree was
 * delivered. The others build nodes by hand, so their sizes and dates are exact. Expected orders
 * are derived from the walk order where a directory listing decides them.
 */
#include "DupFixture.h"

#include "tools/duplicates/DuplicateFilesOpt.h"
#include "tools/duplicates/SimpleTreeNode.h"
#include "tools/duplicates/crc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using DupFixture::put;

namespace {

QStringList names(const TreeNode::Ptr& node)
{
    QStringList out;
    for (const auto& c : node->children())
        out << simpleData(c)->name;
    return out;
}

} // namespace

TEST(ResultTree, BundleGroupsComeFirstAndFileGroupsEndWithTheirFirstMatch)
{
    QTemporaryDir dir;
    for (const char* name : {"A.txt", "B.txt", "C.txt"})
        put(dir.path(), name, "identical");
    put(dir.path(), "p/Tool.app/Contents/bin", "bundle body");
    put(dir.path(), "q/Tool.app/Contents/bin", "bundle body");
    const QList<QByteArray> walk = DupFixture::walkOrder(dir.path());
    // Three, not five: the files inside the two bundles are not listed one by one.
    ASSERT_EQ(walk.size(), 3);

    DuplicateFilesOpt opt;
    opt.beginSearchAtPath(dir.path(), 0);
    TreeNode::Ptr root;
    ASSERT_TRUE(opt.getDuplicateFiles(root));
    ASSERT_EQ(simpleData(root)->name, "Root");
    ASSERT_EQ(root->numberOfChildren(), 2);

    const TreeNode::Ptr bundles = root->childAtIndex(0);
    const SimpleNodeData* b = simpleData(bundles);
    EXPECT_EQ(b->name, "Tool.app");
    EXPECT_EQ(b->extendName, "APP");
    // A group shows the sum of its members: two bundles of 11 bytes each.
    EXPECT_EQ(b->fileSize, 22u);
    EXPECT_EQ(bundles->numberOfChildren(), 2);

    // The search delivers w1, w2, w0 (walk order w0, w1, w2); the leaves are w2, w0, w1.
    const TreeNode::Ptr files = root->childAtIndex(1);
    const SimpleNodeData* g = simpleData(files);
    // The group takes the bare file name of its first match, while the leaves checked below are
    // named by full path.
    EXPECT_EQ(g->name, QFile::decodeName(DupPath::lastComponent(walk[1])));
    EXPECT_EQ(g->extendName, "txt");
    // Three files of 9 bytes each.
    EXPECT_EQ(g->fileSize, 27u);
    EXPECT_TRUE(g->isExpandable);
    EXPECT_EQ(g->showSelectNumStr, "");
    EXPECT_EQ(names(files), (QStringList{QFile::decodeName(walk[2]), QFile::decodeName(walk[0]),
                                         QFile::decodeName(walk[1])}));
    for (const auto& leaf : files->children()) {
        EXPECT_TRUE(simpleData(leaf)->isLeaf);
        EXPECT_FALSE(simpleData(leaf)->isExpandable);
        EXPECT_EQ(simpleData(leaf)->fileSize, 9u);
        EXPECT_TRUE(simpleData(leaf)->ModificationDate.isValid());
        // Every leaf must point back to its group, as removal and the ancestor checks start from
        // the child.
        EXPECT_EQ(leaf->nodeParent(), files);
    }
}

// Two files of equal size but different content, so the search has candidates and still finds no
// group.
TEST(ResultTree, NothingFoundLeavesTheOutputAlone)
{
    QTemporaryDir dir;
    put(dir.path(), "a", "1");
    put(dir.path(), "b", "2");
    DuplicateFilesOpt opt;
    opt.beginSearchAtPath(dir.path(), 0);
    // Starts from a node of its own, so that clearing or replacing the output would show. The
    // comparison below is by pointer, not by content.
    TreeNode::Ptr root = SimpleTreeNode::make(SimpleNodeData::groupDataWithName("before"));
    const TreeNode::Ptr before = root;
    EXPECT_FALSE(opt.getDuplicateFiles(root));
    EXPECT_EQ(root, before);
}

TEST(ResultTree, FromDictionaryAndEditing)
{
    // A map with Group and Entries becomes a group, a plain string becomes a leaf, and the two may
    // be mixed on one level.
    const QVariantMap dict{
        {"Group", "Root"},
        {"Entries", QVariantList{QVariantMap{{"Group", "g1"}, {"Entries", QVariantList{"a", "b"}}}, "leaf"}}};
    const auto root = SimpleTreeNode::treeFromDictionary(dict);
    EXPECT_EQ(names(root), (QStringList{"g1", "leaf"}));
    const TreeNode::Ptr g1 = root->firstChild();
    EXPECT_EQ(names(g1), (QStringList{"a", "b"}));
    EXPECT_TRUE(simpleData(g1->lastChild())->isLeaf);
    EXPECT_TRUE(g1->firstChild()->isDescendantOfNode(root.get()));
    EXPECT_TRUE(g1->isDescendantOfNodeInArray({root}));

    // A stranger is left alone; a child goes with all its occurrences.
    const TreeNode::Ptr stranger = SimpleTreeNode::make(SimpleNodeData::leafDataWithName("x"));
    root->removeChild(stranger);
    EXPECT_EQ(root->numberOfChildren(), 2);
    // Held here by a shared pointer, so the node can still be asked for its parent after it has
    // left the tree.
    const TreeNode::Ptr a = g1->firstChild();
    a->removeFromParent();
    EXPECT_EQ(names(g1), QStringList{"b"});
    EXPECT_EQ(a->nodeParent(), nullptr);

    // Moving a node into another tree re-parents it; the first list still holds it.
    const auto other = SimpleTreeNode::make(SimpleNodeData::groupDataWithName("Root"));
    other->insertChild(g1, 0);
    // The parent pointer follows the latest insertion, so while g1 is in both lists only the new
    // tree is named as its parent.
    EXPECT_EQ(g1->nodeParent(), other);
    EXPECT_EQ(root->indexOfChild(g1), 0);
}

TEST(ResultTree, SortsOrderGroupsAndTheLeavesOfEveryGroup)
{
    // Sizes and times are given directly, which lets several leaves tie on size while their dates
    // differ.
    auto leaf = [](const char* name, uint64_t size, qint64 secs) {
        auto d = SimpleNodeData::leafDataWithName(name);
        d->fileSize = size;
        d->ModificationDate = QDateTime::fromSecsSinceEpoch(secs);
        return SimpleTreeNode::make(d);
    };
    auto group = [](const char* name, uint64_t size, QList<TreeNode::Ptr> leaves) {
        auto d = SimpleNodeData::groupDataWithName(name);
        d->fileSize = size;
        auto g = SimpleTreeNode::make(d);
        for (auto& l : leaves)
            g->appendChild(l);
        return g;
    };
    const auto root = SimpleTreeNode::make(SimpleNodeData::groupDataWithName("Root"));
    // Added in the order b, a, c, with leaves out of order too, so that no expected result is met
    // by doing nothing at first.
    root->appendChild(group("b", 10, {leaf("/z", 5, 3), leaf("/y", 5, 1), leaf("/Y", 5, 2)}));
    root->appendChild(group("a", 30, {leaf("/k", 15, 9), leaf("/j", 15, 8)}));
    root->appendChild(group("c", 20, {leaf("/m", 10, 4), leaf("/n", 10, 5)}));

    struct Case {
        void (TreeNode::*sort)();
        QStringList groups;
        QStringList firstGroupLeaves;
    };
    // The sorts run one after another on the same tree, so a row may rest on the row before it. In
    // the third row, /z, /y, /Y is the descending name order left by the second. In the date rows
    // the groups stay a, c, b, as the descending size sort left them.
    const Case cases[] = {
        {&TreeNode::acendingSortName, {"a", "b", "c"}, {"/j", "/k"}},
        {&TreeNode::decendingSortName, {"c", "b", "a"}, {"/n", "/m"}},
        {&TreeNode::acendingSortSize, {"b", "c", "a"}, {"/z", "/y", "/Y"}}, // equal sizes keep their order
        {&TreeNode::decendingSortSize, {"a", "c", "b"}, {"/k", "/j"}},
        {&TreeNode::acendingSortDate, {"a", "c", "b"}, {"/j", "/k"}}, // groups carry no date
        {&TreeNode::decendingSortDate, {"a", "c", "b"}, {"/k", "/j"}},
    };
    for (const Case& c : cases) {
        (root.get()->*c.sort)();
        EXPECT_EQ(names(root), c.groups);
        EXPECT_EQ(names(root->firstChild()), c.firstGroupLeaves);
    }
    root->acendingSortName();
    // Upper case sorts first by character code: Y is 89 and y is 121.
    EXPECT_EQ(names(root->childAtIndex(1)), (QStringList{"/Y", "/y", "/z"})); // case-sensitive
}

// Two pairs with the same CRC follow each other in the flat list. Splitting groups by the CRC
// alone would merge them into one group of four.
TEST(ResultTree, NeighbouringGroupsWithOneCrcButTwoSizesStayTwoGroups)
{
    QTemporaryDir dir;
    const QByteArray small = DupFixture::bytes(96, 21);
    const uint64_t shared = crc::updateBytewise(
        crc::kStart, reinterpret_cast<const unsigned char*>(small.constData()), size_t(small.size()));
    // Builds content whose CRC equals that of the small file; the 91 bytes given grow to 99, so
    // the two sizes differ.
    const QByteArray large = DupFixture::withCrc(DupFixture::bytes(91, 22), shared);
    ASSERT_EQ(large.size(), 99);
    for (const char* name : {"s1", "s2"})
        put(dir.path(), name, small);
    for (const char* name : {"l1", "l2"})
        put(dir.path(), name, large);

    DuplicateFilesOpt opt;
    opt.beginSearchAtPath(dir.path(), 0);
    duplicateFind::FileList flat;
    opt.search()->getAllDuplicateFile(flat);
    ASSERT_EQ(flat.size(), 4);
    // The first and last entries belong to different pairs, so equal values here show that the
    // collision really reached the result.
    EXPECT_EQ(flat[0]->md5, flat[3]->md5); // the crafted collision: one CRC for both sizes

    TreeNode::Ptr root;
    ASSERT_TRUE(opt.getDuplicateFiles(root));
    ASSERT_EQ(root->numberOfChildren(), 2);
    for (const TreeNode::Ptr& group : root->children()) {
        ASSERT_EQ(group->numberOfChildren(), 2);
        const uint64_t size = simpleData(group->firstChild())->fileSize;
        EXPECT_EQ(simpleData(group->lastChild())->fileSize, size);
        // Each total covers its own pair, 192 or 198 bytes. The order of the two groups is left
        // open, so the size is read from the first leaf.
        EXPECT_EQ(simpleData(group)->fileSize, 2 * size);
    }
}
