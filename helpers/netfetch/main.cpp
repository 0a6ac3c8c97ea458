// netfetch: one HTTP(S) request, for the reachability probe and the update check.
//
//   netfetch answer URL TIMEOUT_MS       exit 0 when the server answered (any status), else 1
//   netfetch get URL TIMEOUT_MS MAX      the body on standard output; exit 0 when it came whole,
//                                        without error and at most MAX bytes; 1 on an error or
//                                        time-out; 3 when it is longer than MAX (MAX + 1 bytes
//                                        are written at most)
//   exit 2: wrong arguments (only http and https URLs are fetched)
//
// Nothing is cached and no cookie is kept; a redirect is followed only to http or https.

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int kAnswered = 0, kFailed = 1, kUsage = 2, kTooLarge = 3;

bool readNumber(const char* text, qint64 min, qint64* out)
{
    bool ok = false;
    *out = QByteArray(text).toLongLong(&ok);
    return ok && *out >= min;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool get = mode == "get";
    qint64 timeoutMs = 0, maxBytes = 0;
    if (!((mode == "answer" && argc == 4) || (get && argc == 5)) || !readNumber(argv[3], 1, &timeoutMs) ||
        timeoutMs > 10 * 60 * 1000 || (get && !readNumber(argv[4], 0, &maxBytes)))
        return kUsage;
    const QUrl url(QString::fromUtf8(argv[2]), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return kUsage;

    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(timeoutMs));
    QNetworkReply* reply = manager.get(request);

    int exitCode = kFailed;
    qint64 written = 0;
    auto take = [&] {
        if (!get || exitCode == kTooLarge)
            return;
        const QByteArray part = reply->read(maxBytes + 1 - written);
        std::fwrite(part.constData(), 1, size_t(part.size()), stdout);
        written += part.size();
        if (written > maxBytes) {
            exitCode = kTooLarge;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &app, take);
    QObject::connect(reply, &QNetworkReply::finished, &app, [&] {
        take();
        if (exitCode != kTooLarge) {
            // The probe counts any answer, whatever its status; a download only a whole one.
            exitCode = get ? (reply->error() == QNetworkReply::NoError ? kAnswered : kFailed)
                           : (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ? kAnswered
                                                                                                     : kFailed);
        }
        app.exit(exitCode);
    });
    QTimer::singleShot(int(timeoutMs), reply, &QNetworkReply::abort);
    const int code = reply->isFinished() ? exitCode : app.exec();
    std::fflush(stdout);
    return code;
}
