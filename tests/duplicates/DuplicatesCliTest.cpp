// The duplicates command as scripts use it: plain groups, JSON, exit statuses.

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int status = -1;
    QByteArray out, err;
};

CliRun brindle(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(BRINDLE_CLI), QStringList{"duplicates"} + args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

TEST(DuplicatesCommand, PlainTextListsEachGroupWithAnEmptyLineBetween)
{
    QTemporaryDir dir;
    TestEnv::writeFile(dir.path() + "/a/one", "same");
    TestEnv::writeFile(dir.path() + "/b/two", "same");
    TestEnv::writeFile(dir.path() + "/x.app/Contents/f", "bundle");
    TestEnv::writeFile(dir.path() + "/y/x.app/Contents/f", "bundle");
    TestEnv::writeFile(dir.path() + "/.h/three", "same"); // hidden: only with --hidden

    const CliRun r = brindle({dir.path()});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    const QList<QByteArray> blocks = r.out.split('\n');
    // bundle group (2 lines), empty line, file group (2 lines), final newline
    ASSERT_EQ(blocks.size(), 6) << r.out.constData();
    EXPECT_TRUE(blocks[0].endsWith("x.app") && blocks[1].endsWith("x.app"));
    EXPECT_EQ(blocks[2], "");
    EXPECT_TRUE(blocks[3].startsWith(QFile::encodeName(dir.path())));

    const CliRun hidden = brindle({"--hidden", dir.path()});
    EXPECT_EQ(hidden.out.count('\n'), 6);
}

TEST(DuplicatesCommand, JsonKeepsEveryByteOfANameAndExitStatusesFollowTheResult)
{
    QTemporaryDir dir;
    const QByteArray odd = QFile::encodeName(dir.path()) + "/bad\xff name";
    for (const QByteArray& path : {odd, QFile::encodeName(dir.path()) + "/plain"}) {
        FILE* out = std::fopen(path.constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("twin", out);
        std::fclose(out);
    }
    const CliRun r = brindle({"--json", dir.path()});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    const QJsonArray groups = doc.value("groups").toArray();
    ASSERT_EQ(groups.size(), 1);
    const QJsonObject g = groups[0].toObject();
    EXPECT_EQ(g.value("kind").toString(), "file");
    EXPECT_EQ(g.value("bytes").toInteger(), 8);
    EXPECT_EQ(g.value("paths").toArray().size(), 2);
    EXPECT_TRUE(r.out.contains("bad\\udcff name")) << r.out.constData();

    QTemporaryDir none;
    TestEnv::writeFile(none.path() + "/only", "x");
    EXPECT_EQ(brindle({none.path()}).status, 1);
    EXPECT_EQ(brindle({none.path() + "/missing"}).status, 2);
    EXPECT_EQ(brindle({"--nope", none.path()}).status, 2);
    EXPECT_EQ(brindle({}).status, 2);
}
