// `brindle apps` and `brindle related`, run as a user would run them, on a macOS fixture root.

#include "tests/support/TestEnv.h"
#include "tests/uninstall/MacFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The result of one run. The exit code is -1 when the program crashed or did not finish in time,
// which no expected code matches.
struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

CliRun brindle(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program derives the home folder from USER, and "tester" makes it the /Users/tester that
    // the fixture files are written to.
    env.insert("USER", "tester");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_CLI), args);
    // On a timeout the process is still running, and QProcess kills it when p is destroyed on
    // return.
    if (!p.waitForFinished(60000))
        return {-1, {}, "timed out"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

TEST(AppsCommand, ListsASegmentAndTheRelatedFilesOfAnItem)
{
    MacFixture fx;
    const QString app =
        fx.bundle("/Applications/Foo Bar.app", infoOf("Foo Bar", "org.example.foobar", "1.2"), false, 4000);
    fx.bundle("/Applications/Safari.app", infoOf("Safari", "com.apple.Safari"));
    fx.file("/Library/Widgets/Clock.wdgt", 10);
    fx.file("/Users/tester/Library/Preferences/org.example.foobar.plist", 100);
    fx.file("/Users/tester/Library/Caches/FooBar/cache.db", 200);

    // The platform and root options go before the subcommand and are shared by each run below, so
    // the command works on the fixture and not on the machine.
    const QStringList platform{"--platform", "macos", "--sysroot", fx.root()};
    CliRun run = brindle(platform + QStringList{"apps", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray apps = QJsonDocument::fromJson(run.out).object()["apps"].toArray();
    ASSERT_EQ(apps.size(), 1) << run.out.toStdString(); // the Apple application is never listed
    const QJsonObject a = apps[0].toObject();
    EXPECT_EQ(a["name"].toString(), "Foo Bar");
    EXPECT_EQ(a["id"].toString(), "org.example.foobar");
    EXPECT_EQ(a["version"].toString(), "1.2");
    EXPECT_EQ(a["path"].toString(), app);
    EXPECT_EQ(a["kind"].toString(), "bundle");
    // At least 4000, because the bundle's other files may count on top of the payload.
    EXPECT_GE(a["bytes"].toInteger(), 4000);
    EXPECT_TRUE(a["size"].toString().endsWith(" KB"));
    EXPECT_FALSE(a["system"].toBool());

    run = brindle(platform + QStringList{"apps", "--segment", "widgets", "--json"});
    const QJsonArray widgets = QJsonDocument::fromJson(run.out).object()["apps"].toArray();
    ASSERT_EQ(widgets.size(), 1);
    EXPECT_EQ(widgets[0].toObject()["path"].toString(), fx.root() + "/Library/Widgets/Clock.wdgt");

    run = brindle(platform + QStringList{"related", app, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray groups = QJsonDocument::fromJson(run.out).object()["groups"].toArray();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].toObject()["title"].toString(), "Foo Bar");
    QStringList paths;
    for (const QJsonValue& v : groups[0].toObject()["paths"].toArray())
        paths << v.toString();
    // The application itself comes first, then its files in a fixed order. The preferences match
    // by bundle id, and the cache matches by the name without its space. The cache folder is
    // listed as a whole, not the cache.db inside it.
    EXPECT_EQ(paths, (QStringList{app, fx.home() + "/Library/Preferences/org.example.foobar.plist",
                                  fx.home() + "/Library/Caches/FooBar"}));

    // A wrong or missing argument exits with 2, while a well-formed request for an application
    // that does not exist exits with 1.
    EXPECT_EQ(brindle(platform + QStringList{"apps", "--segment", "games"}).exitCode, 2);
    EXPECT_EQ(brindle(platform + QStringList{"related"}).exitCode, 2);
    EXPECT_EQ(brindle(platform + QStringList{"related", fx.root() + "/missing.app"}).exitCode, 1);
}

} // namespace
