#pragma once
// The update check's engine: the published version document fetched over the network and
// compared with the installed build. No widgets; the download blocks, so call it off the UI thread.

#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace VersionCheck {

// Larger documents are not read: the real one is a few hundred bytes.
constexpr qint64 kMaxDocumentBytes = 64 * 1024;

struct Result {
    enum class State { NoNetwork, Failed, UpToDate, NewVersion };
    State state = State::Failed;
    QString version;   // "Version" of the document, for a new version
    QStringList notes; // the change notes in order, for a new version
};

// Downloads the property-list dictionary at url (at most kMaxDocumentBytes, within timeoutMs);
// none when the download fails, is too large, or is not a dictionary.
std::optional<QVariantMap> download(const QUrl& url, int timeoutMs);

// A build number held as an integer or as text holding one; 0 otherwise.
qint64 buildNumber(const QVariant& value);

// The result for a downloaded document (none: the check failed).
Result whatIsNewVersionDiff(qint64 installedBuild, const std::optional<QVariantMap>& document);

} // namespace VersionCheck
