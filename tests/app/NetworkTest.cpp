// The network client (the resource folder's netfetch, run by NetFetch) against loopback servers:
// the reachability probe and the bounded download.

#include "common/CommUti.h"
#include "common/NetFetch.h"
#include "tests/support/FakePlatform.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// A loopback server answering every request with the status line and body, or never answering
// when the status line is empty.
class TinyServer : public QTcpServer {
public:
    // Starts listening at once on a port picked by the system, which url() then reports. The
    // server has no thread of its own: it answers only while the function under test lets this
    // thread process events.
    explicit TinyServer(QByteArray statusLine, QByteArray body = {})
        : m_status(std::move(statusLine)), m_body(std::move(body))
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* s = nextPendingConnection()) {
                if (m_status.isEmpty())
                    continue; // keep it open and silent
                // The socket is the connection's context, so the handler goes away with it.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    s->write("HTTP/1.1 " + m_status + "\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                             "\r\nConnection: close\r\n\r\n" + m_body);
                    // Closes only after the pending bytes are written, so the answer is not cut
                    // short.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }

private:
    QByteArray m_status;
    QByteArray m_body;
};

// A port nothing listens on: connections are refused at once.
QUrl refusedUrl()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    // The port must be read before close(), after which serverPort() returns 0.
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    return url;
}

class Network : public ::testing::Test {
protected:
    fake::Installed fakes = fake::installPlatform();
};

TEST_F(Network, AnyAnswerCountsAndSilenceOrRefusalDoesNot)
{
    TinyServer ok("200 OK"), missing("404 Not Found"), silent("");
    EXPECT_TRUE(CommUti::isCanBeUseNetWork(ok.url(), 5000));
    // A 404 still proves that a server was reached, so it counts as a working network.
    EXPECT_TRUE(CommUti::isCanBeUseNetWork(missing.url(), 5000));
    // The silent server never closes the connection, so only the 300 ms limit ends this call.
    EXPECT_FALSE(CommUti::isCanBeUseNetWork(silent.url(), 300));
    EXPECT_FALSE(CommUti::isCanBeUseNetWork(refusedUrl(), 2000));
    EXPECT_FALSE(CommUti::isCanBeUseNetWork(QUrl("file:///etc/hostname"), 2000));
}

TEST_F(Network, DownloadsOnlyAWholeBodyWithinTheLimit)
{
    // At 1000 bytes, the limits 1000 and 999 below fall on either side of the boundary: a body
    // equal to the limit is delivered, one byte more is refused.
    const QByteArray body(1000, 'x');
    const struct {
        QByteArray status;
        qint64 maxBytes;
        bool delivered;
        const char* why;
    } cases[] = {
        {"200 OK", 1000, true, "exactly the limit"},
        {"200 OK", 999, false, "one byte over the limit"},
        {"404 Not Found", 1000, false, "an error status"},
        {"", 1000, false, "no answer within the time"},
    };
    for (const auto& c : cases) {
        TinyServer server(c.status, body);
        const auto got = NetFetch::get(server.url(), 500, c.maxBytes);
        EXPECT_EQ(got.has_value(), c.delivered) << c.why;
        // The body is read only when there is one; an unexpected result has already been reported
        // by the line above.
        if (got && c.delivered) {
            EXPECT_EQ(*got, body) << c.why;
        }
    }
    EXPECT_FALSE(NetFetch::get(refusedUrl(), 2000, 1000));
    EXPECT_FALSE(NetFetch::get(QUrl("ftp://127.0.0.1/x"), 2000, 1000)) << "only http and https";
}

} // namespace
