#pragma once
// Counts and deletions on a browser's own SQLite databases. Every call opens the file, works and
// closes it again, so the shared instance holds no open database and needs no lock.
//
// Statements are fixed texts on fixed table names; a table is used only when sqlite_master lists
// it. Counts open the file read-only and never create it. Deletions of one call run in one
// transaction after a busy time-out: a locked, missing or malformed database is logged and left
// as it was. After rows went, the space is given back (VACUUM, or the incremental vacuum of a
// database kept that way); a database that cannot be vacuumed stays as the delete left it.

#include <QString>

#include <initializer_list>

class ToGetDB {
public:
    static ToGetDB* returnToGetDB();

    int getGoogleHistoryItems(const QString& path) { return countOf(path, "urls"); }
    int getOperaHistoryItems(const QString& path) { return countOf(path, "urls"); }
    int getGoogleDownloadItems(const QString& path) { return countOf(path, "downloads"); }
    int getOperaDownloadItems(const QString& path) { return countOf(path, "downloads"); }
    int getGooglePasswordItems(const QString& path) { return countOf(path, "logins"); }
    int getGoogleCookiesItems(const QString& path) { return countOf(path, "cookies"); }
    int getOperaPasswordItems(const QString& path) { return countOf(path, "keyword_search_terms"); }
    int getSafariBrowsingHistoryItems(const QString& path) { return countOf(path, "history_visits"); }

    // Each true when every statement ran and the transaction was committed.
    bool toDeleteHistoryWith(const QString& path) { return deleteFrom(path, {"urls"}); }
    bool toDeleteDownloadWith(const QString& path)
    {
        return deleteFrom(path, {"downloads", "downloads_url_chains"});
    }
    bool operaDeleteDownloadWith(const QString& path)
    {
        return deleteFrom(path, {"downloads", "downloads_url_chains"});
    }
    bool toDeleteGoogleCookiesWith(const QString& path) { return deleteFrom(path, {"cookies"}); }
    bool toDeletePasswordWith(const QString& path) { return deleteFrom(path, {"logins"}); }
    bool operaDeleteHistoryWith(const QString& path) { return deleteFrom(path, {"urls", "visits"}); }
    bool operaDeletePasswordWith(const QString& path) { return deleteFrom(path, {"keyword_search_terms"}); }
    bool firefoxDeleteHistoryWith(const QString& path) { return deleteFrom(path, {"moz_historyvisits"}); }
    bool firefoxDeleteDownloadWith(const QString& path) { return deleteFrom(path, {"moz_annos"}); }
    bool firefoxDeletePasswordWith(const QString& path) { return deleteFrom(path, {"moz_keywords"}); }
    bool safariDeleteHistoryWith(const QString& path)
    {
        return deleteFrom(path, {"history_items", "history_visits"});
    }

    // How long a call waits for another connection's lock (a few seconds; tests shorten it).
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    int busyTimeoutMs() const { return m_busyTimeoutMs; }

private:
    // table is one of the fixed names above, never outside text.
    int countOf(const QString& path, const char* table) const;
    bool deleteFrom(const QString& path, std::initializer_list<const char*> tables) const;

    int m_busyTimeoutMs = 3000;
};
