// Fuzz target: a browser's SQLite database (history, downloads, logins, cookies, Firefox places,
// Safari history) as the browser cleaner counts and empties it.

#include "fuzz/FuzzSupport.h"
#include "tools/browser/ToGetDB.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    static const QString path = fuzz::scratch() + QStringLiteral("/History");
    ToGetDB* db = ToGetDB::returnToGetDB();
    db->setBusyTimeoutMs(0);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile::remove(path + QStringLiteral("-journal"));
    fuzz::writeFile(path, bytes);

    (void)db->getGoogleHistoryItems(path);
    (void)db->getGoogleDownloadItems(path);
    (void)db->getGooglePasswordItems(path);
    (void)db->getGoogleCookiesItems(path);
    (void)db->getOperaPasswordItems(path);
    (void)db->getSafariBrowsingHistoryItems(path);

    // A delete that says it succeeded left nothing to count.
    if (db->toDeleteHistoryWith(path) && db->getGoogleHistoryItems(path) != 0)
        abort();
    if (db->toDeleteDownloadWith(path) && db->getGoogleDownloadItems(path) != 0)
        abort();
    if (db->safariDeleteHistoryWith(path) && db->getSafariBrowsingHistoryItems(path) != 0)
        abort();
    (void)db->firefoxDeleteHistoryWith(path);
    (void)db->operaDeletePasswordWith(path);
    return 0;
}
