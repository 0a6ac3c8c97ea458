/*
 * Checks how ScanClaims settles overlaps, so that no file is counted twice. Each table row feeds a
 * fresh object first the paths of earlier categories and then its candidates; take answers with
 * the indexes of the candidates it kept. The second test does the same with a protected path in
 * place of earlier ones.
 */
#include "tools/junk/ScanClaims.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanClaimsTest, KeepsEachFileOnceOutermostFirst)
{
    const struct {
        const char* name;
        QList<QByteArray> earlier;    // taken by earlier categories
        QList<QByteArray> candidates; // this category, in scan order
        QList<int> kept;
    } cases[] = {
        {"distinct", {}, {"/a/x", "/a/y"}, {0, 1}},
        {"equal paths: first wins", {}, {"/a/x", "/a//x/", "/a/x"}, {0}},
        {"inner before outer: outer wins", {}, {"/l/asl/a", "/l/asl", "/l/sys"}, {1, 2}},
        {"sibling with a common prefix", {}, {"/a/b", "/a/bc", "/a/b-c"}, {0, 1, 2}},
        {"inside an earlier category's item",
         {"/L/Logs/JetBrains"},
         {"/L/Logs/JetBrains/i.log", "/L/x"},
         {1}},
        {"containing an earlier item", {"/c/app/x"}, {"/c/app", "/c/other"}, {1}},
        {"equal to an earlier item", {"/c/app"}, {"/c/app/"}, {}},
    };
    for (const auto& c : cases) {
        ScanClaims claims;
        claims.take(c.earlier);
        EXPECT_EQ(claims.take(c.candidates), c.kept) << c.name;
    }
}

TEST(ScanClaimsTest, ProtectedPathsAreNeverTaken)
{
    ScanClaims claims;
    claims.protect("/c/running.app");
    // Only index 3 survives: the protected path, the entry inside it and its parent /c are
    // refused.
    EXPECT_EQ(claims.take({"/c/running.app", "/c/running.app/data", "/c", "/c/other"}), (QList<int>{3}));
}

} // namespace
