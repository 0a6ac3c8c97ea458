#include "tools/browser/ToGetDB.h"

#include "base/Log.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <optional>

#include <sqlite3.h>

namespace {

// One open database, closed when it goes out of scope.
class Database {
public:
    Database(const QString& path, int flags, int busyTimeoutMs)
    {
        // Never create a file, never follow a link in place of the database.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                       flags | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            blog("打开数据库失败！");
            return;
        }
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    const char* error() const { return sqlite3_errmsg(m_db); }

    // Runs a statement without result rows; false when it did not complete.
    bool exec(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        bool done = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) == SQLITE_OK;
        if (done) {
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            done = rc == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
        return done;
    }

    // The first column of the first row as an integer; nothing when the statement fails.
    std::optional<qint64> integer(const char* sql, const char* parameter = nullptr)
    {
        sqlite3_stmt* stmt = nullptr;
        std::optional<qint64> out;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            (!parameter || sqlite3_bind_text(stmt, 1, parameter, -1, SQLITE_STATIC) == SQLITE_OK)) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                out = sqlite3_column_int64(stmt, 0);
            else if (rc == SQLITE_DONE)
                out = 0;
        }
        sqlite3_finalize(stmt);
        return out;
    }

    // Whether sqlite_master lists the table; nothing when the schema cannot be read (locked,
    // not a database).
    std::optional<bool> hasTable(const char* table)
    {
        const auto n =
            integer("select count(*) from sqlite_master where type = 'table' and name = ?1", table);
        if (!n)
            return std::nullopt;
        return *n > 0;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

ToGetDB* ToGetDB::returnToGetDB()
{
    static ToGetDB instance;
    return &instance;
}

int ToGetDB::countOf(const QString& path, const char* table) const
{
    Database db(path, SQLITE_OPEN_READONLY, m_busyTimeoutMs);
    if (!db.isOpen())
        return 0;
    const std::optional<bool> exists = db.hasTable(table);
    if (!exists || !*exists) {
        blog("count error: %s", QString::fromUtf8(exists ? "no such table" : db.error()));
        return 0;
    }
    const QByteArray sql = QByteArrayLiteral("select count(*) from ") + table;
    const std::optional<qint64> n = db.integer(sql.constData());
    if (!n) {
        blog("count error: %s", QString::fromUtf8(db.error()));
        return 0;
    }
    return int(std::clamp<qint64>(*n, 0, INT_MAX));
}

bool ToGetDB::deleteFrom(const QString& path, std::initializer_list<const char*> tables) const
{
    Database db(path, SQLITE_OPEN_READWRITE, m_busyTimeoutMs);
    if (!db.isOpen())
        return false;
    // Take the write lock before anything is read, so the table check and the deletes see one state.
    if (!db.exec("begin immediate")) {
        blog("delete time error: %s", QString::fromUtf8(db.error()));
        return false;
    }
    bool ok = true;
    int index = 0;
    for (const char* table : tables) {
        const char* failure = index++ == 0 ? "delete time error: %s" : "delete base error: %s";
        const std::optional<bool> exists = db.hasTable(table);
        if (!exists) {
            blog(failure, QString::fromUtf8(db.error()));
            ok = false;
            break;
        }
        if (!*exists) {
            blog(failure, QStringLiteral("no such table: %1").arg(QLatin1String(table)));
            continue; // nothing of this kind to delete; the others still go
        }
        const QByteArray sql = QByteArrayLiteral("delete from ") + table;
        if (!db.exec(sql.constData())) {
            blog(failure, QString::fromUtf8(db.error()));
            ok = false;
            break;
        }
    }
    if (!ok || !db.exec("commit")) {
        if (ok)
            blog("delete time error: %s", QString::fromUtf8(db.error()));
        db.exec("rollback");
        return false;
    }
    // Give the freed pages back to the file system.
    const std::optional<qint64> autoVacuum = db.integer("pragma auto_vacuum");
    const bool reclaimed = autoVacuum == 2 ? db.exec("pragma incremental_vacuum") : db.exec("vacuum");
    if (!reclaimed)
        blog("vacuum error: %s", QString::fromUtf8(db.error()));
    return true;
}
