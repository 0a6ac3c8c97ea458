// Names with newlines, leading dashes and bytes that are not UTF-8, end to end through every
// command of the command line that prints names: each name comes out as its exact bytes in the
// text forms and as the writer's exact escape in JSON, and a name taken as an argument reaches
// the very file it names.

#include "cli/JsonWriter.h"
#include "platform/SafeTree.h"
#include "tests/stress/StressFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace stress;

const QList<QByteArray> kNames{"new\nline", "-dash", "--double", "bad\xff\xfe", "tab\there", "-"};

class CliNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = QFile::encodeName(m_dir.path()) + "/names";
        makeFolder(m_root);
        for (const QByteArray& name : kNames) {
            makeFolder(m_root + '/' + name);
            writeFile(m_root + '/' + name + '/' + name, QByteArray(3000, 's'));
        }
    }

    // Every name appears as its exact bytes (paths under root) in text, quoted exactly in JSON.
    void expectNames(const char* what, const CliRun& run, bool json, const QByteArray& end = {})
    {
        EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err.constData();
        if (json) {
            QJsonParseError error;
            QJsonDocument::fromJson(run.out, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << what << ": not JSON";
        }
        for (const QByteArray& name : kNames) {
            const QByteArray path = m_root + '/' + name + '/' + name;
            const QByteArray expected = json ? JsonWriter::quote(path) : path + end;
            EXPECT_TRUE(run.out.contains(expected))
                << what << ": " << name.toHex().constData() << " missing in\n"
                << run.out.constData();
        }
    }

    // QTemporaryDir cannot name what is not UTF-8.
    void TearDown() override { platform::SafeTree::removeTree(m_root.toStdString()); }

    QTemporaryDir m_dir;
    QByteArray m_root;
};

TEST_F(CliNames, DuplicatesAndSizesPrintEveryNameExactly)
{
    expectNames("duplicates --json", brindle({"duplicates", m_root, "--json"}, m_root), true);
    expectNames("duplicates -0", brindle({"duplicates", m_root, "-0"}, m_root), false, QByteArray(1, '\0'));
    expectNames("duplicates", brindle({"duplicates", m_root}, m_root), false, "\n");
    const CliRun sizes = brindle({"sizes", m_root, "--json", "--depth", "3"}, m_root);
    EXPECT_EQ(sizes.exitCode, 0);
    for (const QByteArray& name : kNames)
        EXPECT_EQ(sizes.out.count("\"name\":" + JsonWriter::quote(name)), 2) << name.toHex().constData();
    expectNames("sizes -0", brindle({"sizes", m_root, "-0", "--depth", "3"}, m_root), false);
    expectNames("sizes", brindle({"sizes", m_root, "--depth", "3"}, m_root), false);
}

TEST_F(CliNames, TheJunkScanPrintsEveryNameExactly)
{
    // The entries of the caches folder of the test's own home are junk items.
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    ASSERT_FALSE(cache.isEmpty());
    ::mkdir(cache.constData(), 0700);
    for (const QByteArray& name : kNames)
        writeFile(cache + '/' + name, "junk");
    const CliRun json = brindle({"junk", "--json"}, m_root);
    const CliRun nul = brindle({"junk", "-0"}, m_root);
    const CliRun text = brindle({"junk"}, m_root);
    for (const QByteArray& name : kNames) {
        EXPECT_TRUE(json.out.contains(JsonWriter::quote(cache + '/' + name))) << name.toHex().constData();
        EXPECT_TRUE(nul.out.contains(cache + '/' + name + '\0')) << name.toHex().constData();
        EXPECT_TRUE(text.out.contains(cache + '/' + name + '\n')) << name.toHex().constData();
    }
    QJsonParseError error;
    QJsonDocument::fromJson(json.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    for (const QByteArray& name : kNames)
        ::unlink((cache + '/' + name).constData());
}

TEST_F(CliNames, NamesGivenAsArgumentsReachTheFileTheyName)
{
    // Relative names from the folder holding them, leading dashes after "--".
    const QByteArray work = m_root + "/work";
    makeFolder(work);
    writeFile(work + "/keep", "keep");
    QList<QByteArray> args{"shred", "--level", "0", "--"};
    for (const QByteArray& name : kNames) {
        writeFile(work + '/' + name, "secret");
        args << name;
    }
    const CliRun run = brindle(args, work);
    EXPECT_EQ(run.exitCode, 0) << run.out.constData() << run.err.constData();
    for (const QByteArray& name : kNames) {
        EXPECT_LT(sizeOf(work + '/' + name), 0) << name.toHex().constData() << " not erased";
        EXPECT_TRUE(run.out.contains("Erased\t" + work + '/' + name + '\n')) << name.toHex().constData();
        EXPECT_EQ(sizeOf(m_root + '/' + name + '/' + name), 3000) << "a file not named was touched";
    }
    EXPECT_EQ(readFile(work + "/keep"), "keep");

    // The uninstaller keeps paths as text: names that are not UTF-8 are refused, never mistaken.
    for (const QByteArray& name : kNames) {
        const CliRun related = brindle({"related", "--json", "./" + name}, m_root);
        if (name.startsWith("bad")) {
            EXPECT_EQ(related.exitCode, 1);
            EXPECT_TRUE(related.err.contains("not UTF-8")) << related.err.constData();
            continue;
        }
        EXPECT_EQ(related.exitCode, 0) << related.err.constData();
        EXPECT_TRUE(related.out.contains(JsonWriter::quote(m_root + '/' + name))) << related.out.constData();
    }
}

TEST_F(CliNames, StartupItemsKeepTheirNames)
{
    // Login items are desktop entries, text in UTF-8: a path that is not is refused, not mangled.
    for (const QByteArray& name : kNames) {
        const CliRun add = brindle({"startup", "--add", m_root + '/' + name + '/' + name}, m_root);
        EXPECT_EQ(add.exitCode, name.startsWith("bad") ? 1 : 0)
            << name.toHex().constData() << add.err.constData();
    }
    const QByteArray bad = m_root + "/bad\xff\xfe/bad\xff\xfe";
    for (const bool json : {true, false}) {
        const CliRun list =
            brindle(json ? QList<QByteArray>{"startup", "--json"} : QList<QByteArray>{"startup"}, m_root);
        EXPECT_EQ(list.exitCode, 0);
        for (const QByteArray& name : kNames) {
            const QByteArray path = m_root + '/' + name + '/' + name;
            if (path != bad)
                EXPECT_TRUE(list.out.contains(json ? JsonWriter::quote(path) : path + '\n'))
                    << name.toHex().constData();
        }
        EXPECT_FALSE(list.out.contains("bad")) << list.out.constData();
    }
    for (const QByteArray& name : kNames)
        brindle({"startup", "--remove", m_root + '/' + name + '/' + name}, m_root);
}

} // namespace
