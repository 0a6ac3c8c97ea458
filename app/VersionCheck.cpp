/*
 * Fetches the published property list and compares its build number with the installed one; an
 * empty optional from download() becomes Failed in whatIsNewVersionDiff(), and no state is kept
 * between calls.
 */
#include "app/VersionCheck.h"

#include "base/PlistFile.h"
#include "common/NetFetch.h"

namespace VersionCheck {

std::optional<QVariantMap> download(const QUrl& url, int timeoutMs)
{
    const std::optional<QByteArray> body = NetFetch::get(url, timeoutMs, kMaxDocumentBytes);
    if (!body)
        return std::nullopt;
    const std::optional<QVariant> root = PlistFile::parse(*body);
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
    // A missing or unreadable number counts as 0, so any installed build from 0 up is then
    // reported as up to date.
    if (installedBuild >= buildNumber(document->value(QStringLiteral("VersionCheck")))) {
        result.state = Result::State::UpToDate;
        return result;
    }
    result.state = Result::State::NewVersion;
    result.version = document->value(QStringLiteral("Version")).toString();
    QVariantMap notes = *document;
    notes.remove(QStringLiteral("VersionCheck"));
    notes.remove(QStringLiteral("Version"));
    // With the two version keys removed, the size is the number of notes, expected under "1", "2"
    // and so on. A number missing within that range gives an empty note.
    for (qsizetype i = 1; i <= notes.size(); ++i)
        result.notes << notes.value(QString::number(i)).toString();
    return result;
}

} // namespace VersionCheck
