// brindle browsers as a process on the real Linux flavour over a fixture home: the JSON, a clean,
// an unknown category, and the refusal while the browser runs (a program the test starts as the
// browser's executable).

#include "tests/browser/BrowserFixture.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the command-line program as a child process against a throwaway home folder, then checks
// its exit code, its JSON and what is left on disk. The fixture builds that home, brindle points
// the child's environment at it, and two helpers pick one browser and one category out of the
// JSON. The single test is one sequence on the same History database: list, bad category, refusal,
// real clean. Each step relies on the rows the steps before it left in place.
struct CliRun {
    // -1 marks a run that crashed, since brindle copies the code only after a normal exit.
    int exitCode = -1;
    QByteArray out, err;
};

class BrowsersCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so nothing is
        // started on a half-built home.
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.path() + QStringLiteral("/home");
        m_program = m_dir.path() + QStringLiteral("/bin/chrome");
        QDir().mkpath(m_dir.path() + QStringLiteral("/bin"));
        // A copy of sleep plays the browser: it can be started from the path the desktop entry
        // names and lives as long as its argument says. QFile::copy does not create folders, hence
        // the mkpath first.
        ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), m_program));
        QFile(m_program).setPermissions(QFile(m_program).permissions() | QFile::ExeOwner);
        TestEnv::writeFile(m_home + QStringLiteral("/.local/share/applications/google-chrome.desktop"),
                           "[Desktop Entry]\nType=Application\nName=Google Chrome\nExec=" +
                               QFile::encodeName(m_program) + " %U\nIcon=google-chrome\n");
        const QString profile = m_home + QStringLiteral("/.config/google-chrome/Default");
        // The three counts differ, so reading or emptying the wrong table shows up as a wrong
        // number.
        browserfixture::chromeHistory(profile + QStringLiteral("/History"),
                                      {{"urls", 120}, {"visits", 3}, {"downloads", 2}});
        TestEnv::writeSizedFile(m_home + QStringLiteral("/.cache/google-chrome/Default/Cache/data_0"), 999);
    }

    CliRun brindle(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These values replace the inherited ones, so the child works on the fixture and not on
        // the profile of whoever runs the tests. XDG_DATA_DIRS names a folder the fixture never
        // fills, which keeps system-wide desktop entries out of the list.
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), m_dir.path() + QStringLiteral("/share"));
        p.setProcessEnvironment(env);
        p.start(
            QStringLiteral(BRINDLE_CLI),
            QStringList{QStringLiteral("--platform"), QStringLiteral("linux"), QStringLiteral("browsers")} +
                args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    // When parsing fails the document is null, the loop finds nothing, and an empty object comes
    // back with a recorded failure, so callers can go on reading from it.
    QJsonObject chrome(const CliRun& run)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.constData();
        for (const QJsonValue& b : doc.object().value(QStringLiteral("browsers")).toArray())
            if (b.toObject().value(QStringLiteral("name")) == QStringLiteral("Google Chrome"))
                return b.toObject();
        ADD_FAILURE() << "no Chrome in " << run.out.constData();
        return {};
    }

    static QJsonObject categoryOf(const QJsonObject& browser, const QString& key)
    {
        for (const QJsonValue& c : browser.value(QStringLiteral("categories")).toArray())
            if (c.toObject().value(QStringLiteral("key")) == key)
                return c.toObject();
        return {};
    }

    QTemporaryDir m_dir;
    QString m_home, m_program;
};

} // namespace

TEST_F(BrowsersCommandTest, ListsCleansAndRefusesWhileRunning)
{
    const CliRun list = brindle({QStringLiteral("--json")});
    ASSERT_EQ(list.exitCode, 0) << list.err.constData();
    const QJsonObject b = chrome(list);
    EXPECT_FALSE(b.value(QStringLiteral("running")).toBool());
    EXPECT_TRUE(b.value(QStringLiteral("path")).toString().endsWith(QLatin1String("google-chrome.desktop")));
    const QJsonObject history = categoryOf(b, QStringLiteral("Browsing History"));
    EXPECT_EQ(history.value(QStringLiteral("value")).toString(), QStringLiteral("120项"));
    EXPECT_EQ(history.value(QStringLiteral("count")).toInt(), 120);
    // A category counted in rows carries null here, while one measured on disk, such as Caches
    // below, carries a number.
    EXPECT_TRUE(history.value(QStringLiteral("bytes")).isNull());
    const QJsonObject caches = categoryOf(b, QStringLiteral("Caches"));
    EXPECT_EQ(caches.value(QStringLiteral("value")).toString(), QStringLiteral("999 byte"));
    EXPECT_EQ(caches.value(QStringLiteral("bytes")).toInt(), 999);

    const QString db = m_home + QStringLiteral("/.config/google-chrome/Default/History");
    // The valid key stands before the unknown one, so cleaning key by key would already have
    // emptied urls when the bad key was met.
    const CliRun unknown = brindle({QStringLiteral("--clean"), QStringLiteral("Google Chrome"),
                                    QStringLiteral("Browsing History"), QStringLiteral("Form Values")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(browserfixture::rowCount(db, QStringLiteral("urls")), 120) << "nothing cleaned on a bad key";

    QProcess running;
    running.start(m_program, {QStringLiteral("600")});
    // The process must exist before the next call looks for it.
    ASSERT_TRUE(running.waitForStarted());
    const CliRun refused = brindle(
        {QStringLiteral("--clean"), QStringLiteral("Google Chrome"), QStringLiteral("Browsing History")});
    // Ended and reaped here because the last clean has to find the browser gone.
    running.kill();
    running.waitForFinished();
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_EQ(refused.err.count('\n'), 1);
    EXPECT_TRUE(refused.err.contains("Google Chrome")) << refused.err.constData();
    EXPECT_EQ(browserfixture::rowCount(db, QStringLiteral("urls")), 120);

    const CliRun cleaned =
        brindle({QStringLiteral("--clean"), QStringLiteral("Google Chrome"),
                 QStringLiteral("Browsing History"), QStringLiteral("Caches"), QStringLiteral("--json")});
    // With --json a clean prints the state after it, so the same lookup reads the new value.
    ASSERT_EQ(cleaned.exitCode, 0) << cleaned.err.constData();
    EXPECT_EQ(categoryOf(chrome(cleaned), QStringLiteral("Browsing History"))
                  .value(QStringLiteral("value"))
                  .toString(),
              QStringLiteral("0 项"));
    EXPECT_EQ(browserfixture::rowCount(db, QStringLiteral("urls")), 0);
    EXPECT_EQ(browserfixture::rowCount(db, QStringLiteral("visits")), 3);
    EXPECT_FALSE(QFile::exists(m_home + QStringLiteral("/.cache/google-chrome/Default")));
}
