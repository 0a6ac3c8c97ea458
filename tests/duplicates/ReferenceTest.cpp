// The engine against the plain one-file-at-a-time search on random trees (some with second paths
// to the same files and bundles): same groups, same members, same order, whatever the number of
// worker threads.

#include "DupFixture.h"
#include "ReferenceSearch.h"

#include "tests/support/TestEnv.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Bodies sharing sizes and first kilobytes, so every step of the matching is exercised.
QByteArray body(int kind)
{
    const QByteArray head = DupFixture::bytes(1024, 7);
    switch (kind) {
    case 0:
        return {}; // empty: never a candidate
    case 1:
        return "a";
    case 2:
        return "b"; // same size as 1
    case 3:
        return DupFixture::bytes(700, 1);
    case 4:
        return DupFixture::bytes(1024, 7); // exactly the first kilobyte
    case 5:
        return head + DupFixture::bytes(900, 2); // same size and head as 6
    case 6:
        return head + DupFixture::bytes(900, 3);
    case 7:
        return head + DupFixture::bytes(901, 2);
    // Larger than what is read whole at once: here the first kilobyte is a question of its own.
    case 10:
        return head + DupFixture::bytes(70000, 2); // same size and head as 11
    case 11:
        return head + DupFixture::bytes(70000, 3);
    case 12:
        return head + DupFixture::bytes(70001, 2);
    default:
        return DupFixture::bytes(3000 + kind, quint32(kind));
    }
}

void makeTree(const QString& root, quint32 seed)
{
    QRandomGenerator rng(seed);
    const QStringList folders = {"", "a", "a/b", "c", "c/d/e", ".hid"};
    const int files = 25 + int(rng.bounded(20));
    for (int i = 0; i < files; ++i) {
        const QString folder = folders[int(rng.bounded(int(folders.size())))];
        DupFixture::put(root, folder + QStringLiteral("/f%1.dat").arg(i), body(int(rng.bounded(13))));
    }
    // Bundles: a template copied (same contents, maybe renamed files) or altered.
    const QList<QByteArray> parts = {body(3), body(8), body(5)};
    const int bundles = 2 + int(rng.bounded(3));
    for (int b = 0; b < bundles; ++b) {
        const QString app = QStringLiteral("%1/B%2.app").arg(b % 2 ? "a" : "c").arg(b);
        for (int p = 0; p < parts.size(); ++p) {
            QByteArray content = parts[p];
            if (rng.bounded(4) == 0)
                content[int(content.size()) - 1] = char(content.back() ^ 1);
            const QString name = rng.bounded(2) ? QStringLiteral("x%1").arg(p) : QStringLiteral("y%1").arg(p);
            DupFixture::put(root, app + QStringLiteral("/Contents/%1").arg(name), content);
        }
    }
    // Second paths to files and bundles: hard links, links to folders inside, a loop.
    const QStringList kinds = {"hard", "inner", "loop", "none"};
    const QString kind = kinds[int(rng.bounded(int(kinds.size())))];
    if (kind == "hard") {
        const QString from = root + QStringLiteral("/a/hard-source");
        DupFixture::put(root, "a/hard-source", body(8));
        ::link(QFile::encodeName(from).constData(), QFile::encodeName(root + "/c/hard-link").constData());
    } else if (kind == "inner") {
        TestEnv::symlink(root + "/a", root + "/inner");
    } else if (kind == "loop") {
        TestEnv::symlink(".", root + "/loop");
    }
}

} // namespace

TEST(EngineVersusReference, RandomTreesGiveTheSameGroupsInTheSameOrder)
{
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        makeTree(dir.path(), seed);
        const ReferenceSearch::Result expected = ReferenceSearch::run(dir.path());
        ASSERT_FALSE(expected.files.isEmpty()) << "seed " << seed << " made no duplicates";
        for (int threads : {1, 4}) {
            const DupFixture::Found got = DupFixture::search(dir.path(), threads);
            EXPECT_EQ(got.files, expected.files) << "seed " << seed << ", " << threads << " threads";
            EXPECT_EQ(got.bundles, expected.bundles) << "seed " << seed << ", " << threads << " threads";
        }
    }
}
