#include "app/VersionCheck.h"

#include "base/PlistFile.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace VersionCheck {

std::optional<QVariantMap> download(const QUrl& url, int timeoutMs)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->read(kMaxDocumentBytes + 1 - body.size());
        if (body.size() > kMaxDocumentBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, reply, &QNetworkReply::abort);
    if (!reply->isFinished())
        loop.exec();
    if (!tooLarge && reply->bytesAvailable() > 0)
        body += reply->read(kMaxDocumentBytes + 1 - body.size());
    const bool ok = !tooLarge && body.size() <= kMaxDocumentBytes && reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    const std::optional<QVariant> root = PlistFile::parse(body);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

qint64 buildNumber(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok ? n : 0;
}

Result whatIsNewVersionDiff(qint64 installedBuild, const std::optional<QVariantMap>& document)
{
    Result result;
    if (!document) {
        result.state = Result::State::Failed;
        return result;
    }
    if (installedBuild >= buildNumber(document->value(QStringLiteral("VersionCheck")))) {
        result.state = Result::State::UpToDate;
        return result;
    }
    result.state = Result::State::NewVersion;
    result.version = document->value(QStringLiteral("Version")).toString();
    QVariantMap notes = *document;
    notes.remove(QStringLiteral("VersionCheck"));
    notes.remove(QStringLiteral("Version"));
    for (qsizetype i = 1; i <= notes.size(); ++i)
        result.notes << notes.value(QString::number(i)).toString();
    return result;
}

} // namespace VersionCheck
