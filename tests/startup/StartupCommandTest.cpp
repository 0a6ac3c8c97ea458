// brindle startup as a process, on its own autostart folders: the JSON, an add, a removal and
// the exit status when nothing has the path.

#include "tests/startup/AutostartFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the command line program with the fixture's variables laid over the system environment, so
// that it sees the same temporary folders as the test.
CliRun brindle(const AutostartFixture& f, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QMap<QByteArray, QByteArray> own = f.environment();
    for (auto it = own.begin(); it != own.end(); ++it)
        env.insert(QString::fromUtf8(it.key()), QFile::decodeName(it.value()));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_CLI),
            QStringList{QStringLiteral("--platform"), QStringLiteral("linux")} + args);
    p.waitForFinished(60000);
    // A crash is reported as -1, which differs from the statuses 0, 1 and 2 checked below.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QJsonArray items(const CliRun& run)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    // An EXPECT, because GoogleTest's ASSERT macros work only in functions that return void. Text
    // that isn't JSON yields an empty array, which the size checks of the caller then catch.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.constData();
    return doc.object().value(QStringLiteral("items")).toArray();
}

} // namespace

TEST(StartupCommandTest, ListsAddsAndRemoves)
{
    AutostartFixture f;
    // The blank and the dollar sign make the path depend on correct quoting: it has to survive
    // being written to an entry file and read back by another run.
    const QString tool = f.program(QStringLiteral("my tool $1"));
    const QString sys = f.entry(f.systemFolder(1), "agent.desktop",
                                "[Desktop Entry]\nType=Application\nName=Agent\nExec=/bin/sh\n");

    CliRun run = brindle(f, {QStringLiteral("startup"), QStringLiteral("--add"), tool});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();

    run = brindle(f, {QStringLiteral("startup"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QJsonArray list = items(run);
    ASSERT_EQ(list.size(), 2);
    const QJsonObject agent = list[0].toObject();
    EXPECT_EQ(agent.value("name").toString(), QStringLiteral("Agent"));
    EXPECT_EQ(agent.value("path").toString(), QStringLiteral("/bin/sh"));
    EXPECT_EQ(agent.value("kind").toString(), QString());
    EXPECT_EQ(agent.value("source").toString(), sys);
    EXPECT_TRUE(agent.value("enabled").toBool());
    const QJsonObject added = list[1].toObject();
    EXPECT_EQ(added.value("path").toString(), tool);
    EXPECT_EQ(added.value("name").toString(), QStringLiteral("my tool $1"));
    // The new entry goes to the user's own folder; the system folders are left alone.
    EXPECT_TRUE(added.value("source").toString().startsWith(f.userFolder() + '/'));

    // This path comes from an entry in a system folder, while the next removal concerns the user's
    // own entry. Both succeed, but with different results, as the listing afterwards shows.
    run = brindle(f, {QStringLiteral("startup"), QStringLiteral("--remove"), QStringLiteral("/bin/sh")});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    run = brindle(f, {QStringLiteral("startup"), QStringLiteral("--remove"), tool});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();

    list = items(brindle(f, {QStringLiteral("startup"), QStringLiteral("--json")}));
    // The user's entry is gone from the list. The system one is still listed, only switched off,
    // and its file remains in place.
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(list[0].toObject().value("enabled").toBool());
    EXPECT_TRUE(QFileInfo::exists(sys));

    run = brindle(f, {QStringLiteral("startup"), QStringLiteral("--remove"), QStringLiteral("/bin/sh")});
    EXPECT_EQ(run.exitCode, 1); // already off: nothing had that path to remove
    run = brindle(f, {QStringLiteral("startup"), QStringLiteral("--remove"), f.root() + "/nothing"});
    // Status 1 means that the command was understood but found nothing to remove, and it has to
    // say so on standard error.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.isEmpty());
    // Status 2 is for a command line that can't be understood: an unknown option here, and --add
    // without its path below.
    run = brindle(f, {QStringLiteral("startup"), QStringLiteral("--bogus")});
    EXPECT_EQ(run.exitCode, 2);
    run = brindle(f, {QStringLiteral("startup"), QStringLiteral("--add")});
    EXPECT_EQ(run.exitCode, 2);
}
