// brindle junk: the JSON that scripts rely on, and a bad argument.

#include "common/CommUti.h"
#include "tests/junk/MacJunkFixture.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the brindle program as a child process and checks its junk command from outside: JSON, text
// listing, exit status and error output. The two tests that scan first build a macOS fixture in a
// temporary folder, pass that folder as --sysroot, and compare the output with sizes the fixture
// recorded or with block counts read from the disk. The third test gives a bad option and needs no
// fixture. The child's streams and status come back together in one value, so a failed check can
// print the output that caused it.
struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

CliRun brindle(const QStringList& args)
{
    // USER changes only in the child's copy of the environment; the test process keeps its own.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("USER"), QString::fromLatin1(MacJunkFixture::kUser));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_CLI), args);
    p.waitForFinished(120000);
    // An exit code means something only after a normal exit, so a crashed child gives -1, which
    // matches neither the 0 nor the 2 expected below.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

TEST(JunkCommandTest, JsonListsTheFiveCategoriesWithExactBytes)
{
    QTemporaryDir dir;
    const MacJunkFixture fixture(dir.path());
    const CliRun run = brindle({"--platform", "macos", "--sysroot", dir.path(), "junk", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.constData();
    const QJsonArray categories = doc.object().value("categories").toArray();
    ASSERT_EQ(categories.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject c = categories[i].toObject();
        EXPECT_EQ(c.value("index").toInt(), i);
        EXPECT_FALSE(c.value("title").toString().isEmpty());
        EXPECT_FALSE(c.value("subTitle").toString().isEmpty());
        qint64 sum = 0;
        // The map is sorted by path, so the comparison with the fixture does not depend on the
        // order of the items.
        QMap<QString, quint64> items;
        for (const QJsonValue& v : c.value("items").toArray()) {
            const QJsonObject item = v.toObject();
            EXPECT_TRUE(item.value("path").toString().startsWith('/'));
            EXPECT_EQ(item.value("path").toString().section('/', -1), item.value("title").toString());
            // Categories 0 to 2 come preselected; 3 and 4 are left for the user to choose.
            EXPECT_EQ(item.value("selected").toBool(), i <= 2);
            EXPECT_FALSE(item.value("size").toString().isEmpty());
            sum += item.value("bytes").toInteger();
            items.insert(item.value("path").toString(), quint64(item.value("bytes").toInteger()));
        }
        EXPECT_EQ(c.value("bytes").toInteger(), sum);
        if (i != 1) { // category 1 holds the name that is not UTF-8, checked below
            EXPECT_EQ(items, fixture.expected[i]);
        }
    }
    EXPECT_EQ(categories[0].toObject().value("title").toString(), QStringLiteral("系统垃圾"));
    EXPECT_EQ(categories[4].toObject().value("size").toString(), QStringLiteral("0.01 KB"));
    // Bytes that are not UTF-8 are escaped one by one, so the exact name can be rebuilt.
    EXPECT_TRUE(run.out.contains("Library/Caches/\\udcff\\udcfe.bin\"")) << run.out.constData();
}

TEST(JunkCommandTest, DiskUsageGivesTheBlocksOfEachItem)
{
    QTemporaryDir dir;
    const MacJunkFixture fixture(dir.path());
    const QString log = fixture.home + "/Library/Logs/app.log"; // 100 bytes in a whole block
    const quint64 blocks = TestEnv::diskBytes(log);
    // Without this gap between blocks and data bytes, the checks below could not tell one measure
    // from the other.
    ASSERT_GT(blocks, 100u);
    const CliRun run =
        brindle({"--platform", "macos", "--sysroot", dir.path(), "junk", "--disk-usage", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject system =
        QJsonDocument::fromJson(run.out).object()["categories"].toArray()[0].toObject();
    qint64 sum = 0;
    bool found = false;
    for (const QJsonValue& v : system["items"].toArray()) {
        const QJsonObject item = v.toObject();
        sum += item["bytes"].toInteger();
        if (item["path"].toString() == log) {
            found = true;
            EXPECT_EQ(quint64(item["bytes"].toInteger()), blocks);
            EXPECT_EQ(item["size"].toString(), CommUti::convertVolSpace(blocks));
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(system["bytes"].toInteger(), sum);
    EXPECT_EQ(system["size"].toString(), CommUti::convertVolSpace(quint64(sum)));

    // The text form pads the size on the left to 12 columns, so "0.01 KB" gets five spaces, then
    // puts two spaces and the path in its file name bytes.
    const CliRun text = brindle({"--platform", "macos", "--sysroot", dir.path(), "junk", "--disk-usage"});
    EXPECT_TRUE(text.out.contains(CommUti::convertVolSpace(blocks).toUtf8().rightJustified(12) + "  " +
                                  QFile::encodeName(log)))
        << text.out.constData();
}

TEST(JunkCommandTest, BadArgumentGivesOneUsageLineAndStatus2)
{
    const CliRun run = brindle({"junk", "--bogus"});
    EXPECT_EQ(run.exitCode, 2);
    // Usage goes to the error stream only, so a script that reads standard output gets nothing to
    // parse.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("usage: brindle")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("junk [--disk-usage] [--json]"));
}

} // namespace
