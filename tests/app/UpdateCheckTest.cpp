// The update window against a local web server: the build comparison, the notes, failed and
// oversized documents, no network, and one check per program run.

#include "base/PlistFile.h"
#include "app/UpdateWindowController.h"
#include "tests/support/FakePlatform.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers every request with the same status and body; counts the requests for the document.
class WebServer : public QObject {
public:
    int status = 200;
    QByteArray body;
    int documentRequests = 0;

    // No port is given, so the system picks a free one; url() reads it back for the addresses the
    // tests hand out.
    WebServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The socket is also the context object, which ends this connection when the
                // socket is deleted.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    if (request.startsWith("GET /version"))
                        ++documentRequests;
                    // Any other path, such as the probe's "/", gets a short body. The status is
                    // shared, so a case that sets 404 answers the probe with 404 too.
                    const QByteArray payload = request.startsWith("GET /version") ? body : QByteArray("ok");
                    socket->write("HTTP/1.1 " + QByteArray::number(status) +
                                  " X\r\nContent-Length: " + QByteArray::number(payload.size()) +
                                  "\r\nConnection: close\r\n\r\n" + payload);
                    // Closes only after the pending bytes are written, so the answer is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const char* path) const
    {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path)));
    }

private:
    QTcpServer m_server;
};

QByteArray document(const QVariantMap& map)
{
    return PlistFile::toXml(map);
}

// Gives each test its own resource folder, web server and fake platform. The server already
// listens when SetUp runs, so its port can be written into the product information.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The product information of this test: installed build 120, the document on our server.
        QFile::copy(qEnvironmentVariable("BRINDLE_RESOURCE_DIR") + "/StringMessage.plist",
                    m_resources.filePath("StringMessage.plist"));
        QVariantMap info = PlistFile::readDictionary(m_resources.filePath("StringMessage.plist"));
        // The published build is compared with this number: 121 is newer, 120 and 99 are not.
        info.insert("VersionCheck", 120);
        // toMap returns a copy, so the changed map has to be inserted again below.
        QVariantMap en = info.value("en").toMap();
        en.insert("IniURL", m_server.url("/version.plist").toString());
        en.insert("UpdateURL", QStringLiteral("https://example.invalid/download"));
        info.insert("en", en);
        ASSERT_TRUE(PlistFile::writeAtomically(m_resources.filePath("StringMessage.plist"), info));
        // The network client the check runs, from the build's resource folder.
        QFile::link(qEnvironmentVariable("BRINDLE_RESOURCE_DIR") + "/netfetch", m_resources.filePath("netfetch"));
        // Comes last, when the folder that the platform is given holds the edited plist and the
        // network client.
        m_installed = fake::installPlatform(m_resources.path());
    }
    // Runs one check and waits for its result.
    void check(UpdateWindowController& window)
    {
        // The spy is made before the check starts, so it is already connected when the result
        // arrives.
        QSignalSpy done(&window, &UpdateWindowController::checkFinished);
        window.windowDidLoad();
        // Waiting runs the event loop, which the web server needs as well: it lives on this thread
        // and can answer only while the loop turns. A failure here leaves check() but not the
        // calling test.
        ASSERT_TRUE(done.wait(20000));
    }

    QTemporaryDir m_resources;
    WebServer m_server;
    fake::Installed m_installed{};
};

TEST_F(UpdateCheckTest, ThePublishedBuildDecidesTheView)
{
    using View = UpdateWindowController::View;
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        View view;
    };
    // The document is well formed and announces a newer build, so only its size, over 70000 bytes,
    // can turn the result into a failure.
    const QByteArray oversized =
        document({{"VersionCheck", 121}, {"Version", "2.0"}, {"1", QString(70000, 'x')}});
    // Only the build number decides: it may be a number or text, and a readable dictionary without
    // it counts as no update. Anything that cannot be read as a dictionary counts as a failed
    // check, not as "no update".
    const Case cases[] = {
        {"the same build", 200, document({{"VersionCheck", 120}, {"Version", "1.0"}}), View::NoUpdate},
        {"an older build", 200, document({{"VersionCheck", 99}, {"Version", "0.9"}}), View::NoUpdate},
        {"a newer build", 200, document({{"VersionCheck", 121}, {"Version", "2.0"}}), View::HaveUpdate},
        {"the build as text", 200, document({{"VersionCheck", "121"}, {"Version", "2.0"}}), View::HaveUpdate},
        {"no build key", 200, document({{"Version", "2.0"}}), View::NoUpdate},
        {"not a property list", 200, "<html>not found</html>", View::NoNetwork},
        {"not a dictionary", 200, PlistFile::toXml(QVariantList{1, 2}), View::NoNetwork},
        {"a server error", 404, document({{"VersionCheck", 121}}), View::NoNetwork},
        {"an oversized document", 200, oversized, View::NoNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.status = c.status;
        m_server.body = c.body;
        // Each case needs a new window, because a window keeps the result of its first check. The
        // second argument is the address probed for a connection.
        UpdateWindowController window(nullptr, m_server.url("/"));
        check(window);
        EXPECT_EQ(window.shownView(), c.view);
        if (c.view == View::NoNetwork) { // a document that could not be read is a failed check
            // This text belongs to a failed document, not to a failed connection. It is expected
            // for the 404 case too, so an error status on the probe still counts as being online.
            EXPECT_EQ(window.noNetworkText()->text(), QStringLiteral("无法获取版本信息，请稍后再试。"));
        }
    }
}

// The notes come from the keys "1", "2" and "3", and each label starts with its key and a dot.
TEST_F(UpdateCheckTest, ANewVersionShowsItsNameAndNumberedNotesFirstAtTheTop)
{
    m_server.body = document({{"VersionCheck", 121},
                              {"Version", "2.0"},
                              {"1", "更快的扫描"},
                              {"2", "<b>not bold</b>"},
                              {"3", "修复若干问题"}});
    UpdateWindowController window(nullptr, m_server.url("/"));
    check(window);
    ASSERT_EQ(window.shownView(), UpdateWindowController::View::HaveUpdate);
    EXPECT_EQ(window.versionLabel()->text(), QStringLiteral("新版本2.0:"));
    EXPECT_EQ(window.titleLable()->text(), QStringLiteral("2.0已经发布。"));
    const QList<QLabel*> notes = window.noteFields();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[0]->text(), QStringLiteral("1.更快的扫描"));
    EXPECT_EQ(notes[1]->text(), QStringLiteral("2.<b>not bold</b>"));
    // Plain text keeps markup from the server visible as typed instead of letting the label render
    // it.
    EXPECT_EQ(notes[1]->textFormat(), Qt::PlainText);
    EXPECT_EQ(notes[2]->text(), QStringLiteral("3.修复若干问题"));
    // The tooltip repeats the note without its number.
    EXPECT_EQ(notes[2]->toolTip(), QStringLiteral("修复若干问题"));
    // In Qt, y grows downwards, so a smaller value means a higher place.
    EXPECT_LT(notes[0]->y(), notes[1]->y());
    EXPECT_LT(notes[1]->y(), notes[2]->y());
    for (QLabel* note : notes) {
        EXPECT_EQ(note->width(), 368);
        EXPECT_GE(note->height(), 25);
    }
    EXPECT_EQ(window.showVersionScrollView()->height(), 150); // three short notes: the minimum

    window.updateClickHereAction();
    // The fake workspace records the address instead of opening a browser; it must be the
    // UpdateURL set in SetUp.
    ASSERT_EQ(m_installed.workspace->openedUrls.size(), 1);
    EXPECT_EQ(m_installed.workspace->openedUrls[0], QUrl("https://example.invalid/download"));
}

TEST_F(UpdateCheckTest, NoNetworkIsToldWithoutADownload)
{
    // Nothing listens on the probe's port: the connection is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port has to be read before close(), after which the server no longer reports it.
    const QUrl probe(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    UpdateWindowController window(nullptr, probe);
    check(window);
    EXPECT_EQ(window.shownView(), UpdateWindowController::View::NoNetwork);
    EXPECT_EQ(window.noNetworkText()->text(), QStringLiteral("网络连接失败，请检查网络后再试。"));
    // The document's own server is up and would have answered, so zero requests show that a failed
    // probe ends the check early.
    EXPECT_EQ(m_server.documentRequests, 0);
}

TEST_F(UpdateCheckTest, ASecondOpeningShowsTheFirstResultWithoutANewDownload)
{
    m_server.body = document({{"VersionCheck", 121}, {"Version", "2.0"}});
    UpdateWindowController window(nullptr, m_server.url("/"));
    check(window);
    // Were this document fetched, build 100 would change the view to NoUpdate, so the view below
    // also tells which document was used.
    m_server.body = document({{"VersionCheck", 100}});
    window.windowDidLoad(); // what every opening does
    // Lets events that are already waiting run before the counters are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.checksStarted(), 1);
    EXPECT_EQ(m_server.documentRequests, 1);
    EXPECT_EQ(window.shownView(), UpdateWindowController::View::HaveUpdate);
}

} // namespace
