/*
 * Writes small SQLite databases laid out like the browsers' own, for tests that need history,
 * logins, cookies or bookmarks on disk. Each database is described by constant tables holding a
 * schema and one insert statement; build() creates a new file and fill() runs the insert once per
 * wanted row. The public functions only choose the tables and pass on the row counts. Two helpers
 * serve the tests around this: rowCount() reads a table's size back, and runningApp() describes a
 * live process.
 */
#include "tests/browser/BrowserFixture.h"

#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/SysFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace browserfixture {
namespace {

// The name must equal the table name in the schema, because build() looks up the row count by it.
// The insert must stay valid for any row number from 1 up, so columns with a unique constraint
// have to depend on ?1.
struct Table {
    const char* name;
    const char* schema;
    const char* row; // one insert, ?1 = the row number
};

// The browsers' own schemas (columns as the browsers create them).
const Table kChromeHistory[] = {
    {"urls",
     "CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,visit_count "
     "INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT "
     "NULL,hidden "
     "INTEGER DEFAULT 0 NOT NULL)",
     "INSERT INTO urls(url,title,last_visit_time) VALUES('https://example.org/page/' || ?1, "
     "'A page title long enough to take room in the file ' || hex(randomblob(64)), ?1)"},
    {"visits",
     "CREATE TABLE visits(id INTEGER PRIMARY KEY,url INTEGER NOT NULL,visit_time INTEGER NOT NULL,from_visit "
     "INTEGER,transition INTEGER DEFAULT 0 NOT NULL,segment_id INTEGER,visit_duration INTEGER DEFAULT 0 NOT "
     "NULL)",
     "INSERT INTO visits(url,visit_time) VALUES(?1, ?1)"},
    {"downloads",
     "CREATE TABLE downloads (id INTEGER PRIMARY KEY,guid VARCHAR NOT NULL,current_path LONGVARCHAR NOT NULL,"
     "target_path LONGVARCHAR NOT NULL,start_time INTEGER NOT NULL,received_bytes INTEGER NOT "
     "NULL,total_bytes "
     "INTEGER NOT NULL,state INTEGER NOT NULL,danger_type INTEGER NOT NULL,interrupt_reason INTEGER NOT "
     "NULL)",
     "INSERT INTO downloads VALUES(?1,'guid' || ?1,'/tmp/f' || ?1,'/tmp/f' || ?1,1,10,10,1,0,0)"},
    {"downloads_url_chains",
     "CREATE TABLE downloads_url_chains (id INTEGER NOT NULL,chain_index INTEGER NOT NULL,url LONGVARCHAR "
     "NOT "
     "NULL, PRIMARY KEY (id, chain_index) )",
     "INSERT INTO downloads_url_chains VALUES(?1, 0, 'https://example.org/f' || ?1)"},
    {"keyword_search_terms",
     "CREATE TABLE keyword_search_terms (keyword_id INTEGER NOT NULL,url_id INTEGER NOT NULL,term "
     "LONGVARCHAR NOT "
     "NULL,normalized_term LONGVARCHAR NOT NULL)",
     "INSERT INTO keyword_search_terms VALUES(1, ?1, 'term' || ?1, 'term' || ?1)"},
};

// The password is a single zero byte, enough to fill the column; id is left to SQLite.
const Table kLogins = {
    "logins",
    "CREATE TABLE logins (origin_url VARCHAR NOT NULL, action_url VARCHAR, username_element VARCHAR, "
    "username_value VARCHAR, password_element VARCHAR, password_value BLOB, submit_element VARCHAR, "
    "signon_realm "
    "VARCHAR NOT NULL, date_created INTEGER NOT NULL, id INTEGER PRIMARY KEY AUTOINCREMENT)",
    "INSERT INTO logins(origin_url,username_value,password_value,signon_realm,date_created) "
    "VALUES('https://example.org/' || ?1, 'user', x'00', 'https://example.org/', ?1)"};

// The insert names no columns, so it must give exactly one value for each of the ten, in the
// schema's order. A column added to the schema needs a value here as well.
const Table kCookies = {"cookies",
                        "CREATE TABLE cookies(creation_utc INTEGER NOT NULL,host_key TEXT NOT "
                        "NULL,top_frame_site_key TEXT NOT NULL,"
                        "name TEXT NOT NULL,value TEXT NOT NULL,encrypted_value BLOB DEFAULT '',path TEXT "
                        "NOT NULL,expires_utc INTEGER "
                        "NOT NULL,is_secure INTEGER NOT NULL,is_httponly INTEGER NOT NULL)",
                        "INSERT INTO cookies VALUES(?1,'.example.org','','c' || ?1,'v','','/',0,1,1)"};

// Each url contains the row number because the column is UNIQUE. All visits point to item 1,
// whatever the number of items; SQLite does not enforce the reference unless foreign keys are
// switched on.
const Table kSafari[] = {
    {"history_items",
     "CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT,url TEXT NOT NULL "
     "UNIQUE,domain_expansion "
     "TEXT NULL,visit_count INTEGER NOT NULL,daily_visit_counts BLOB NOT NULL)",
     "INSERT INTO history_items(url,visit_count,daily_visit_counts) VALUES('https://example.org/' || ?1, 1, "
     "x'00')"},
    {"history_visits",
     "CREATE TABLE history_visits (id INTEGER PRIMARY KEY AUTOINCREMENT,history_item INTEGER NOT NULL "
     "REFERENCES "
     "history_items(id) ON DELETE CASCADE,visit_time REAL NOT NULL,title TEXT NULL)",
     "INSERT INTO history_visits(history_item,visit_time) VALUES(1, ?1)"},
};

// Places get the row number as their id, and visits, annotations, keywords and bookmarks use the
// same number as their place. With 3 places and 5 bookmarks, bookmarks 4 and 5 would point to no
// place.
const Table kPlaces[] = {
    {"moz_places",
     "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host "
     "LONGVARCHAR, "
     "visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, "
     "frecency "
     "INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT)",
     "INSERT INTO moz_places(id,url,title) VALUES(?1,'https://example.org/' || ?1,'t')"},
    {"moz_historyvisits",
     "CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, "
     "visit_date "
     "INTEGER, visit_type INTEGER, session INTEGER)",
     "INSERT INTO moz_historyvisits(place_id,visit_date,visit_type) VALUES(?1, ?1, 1)"},
    {"moz_annos",
     "CREATE TABLE moz_annos (id INTEGER PRIMARY KEY,place_id INTEGER NOT NULL,anno_attribute_id "
     "INTEGER,content "
     "LONGVARCHAR, flags INTEGER DEFAULT 0,expiration INTEGER DEFAULT 0,type INTEGER DEFAULT 0,dateAdded "
     "INTEGER "
     "DEFAULT 0,lastModified INTEGER DEFAULT 0)",
     "INSERT INTO moz_annos(place_id,anno_attribute_id,content) VALUES(?1, 1, 'file:///tmp/f')"},
    {"moz_keywords",
     "CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT UNIQUE, place_id "
     "INTEGER, "
     "post_data TEXT)",
     "INSERT INTO moz_keywords(keyword,place_id) VALUES('k' || ?1, ?1)"},
    {"moz_bookmarks",
     "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent "
     "INTEGER, "
     "position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER, "
     "lastModified "
     "INTEGER, guid TEXT)",
     "INSERT INTO moz_bookmarks(type,fk,parent,position,title) VALUES(1, ?1, 2, ?1, 'b')"},
};

// Returns void because the ASSERT macros leave the function with a plain return. They end only
// this function: the caller runs on, with the test marked as failed.
void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
}

// Creates the table and inserts rows numbered 1 to rows; with 0 the table exists but stays empty.
void fill(sqlite3* db, const Table& table, int rows)
{
    exec(db, table.schema);
    sqlite3_stmt* stmt = nullptr;
    // The statement is prepared once and reused for all rows, which can only happen after the
    // table exists.
    ASSERT_EQ(sqlite3_prepare_v2(db, table.row, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    for (int i = 1; i <= rows; ++i) {
        sqlite3_bind_int(stmt, 1, i);
        // An insert yields no rows, so success is SQLITE_DONE and not SQLITE_ROW.
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
        // A statement has to be reset before it can be bound and run again.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// Takes the array by reference so that its length comes from the type and no count has to be
// passed.
template <size_t N> void build(const QString& path, const Table (&tables)[N], const Rows& rows)
{
    // SQLite creates the file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file left from an earlier call would already contain the tables, and CREATE TABLE would
    // fail.
    QFile::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // One transaction for everything spares SQLite a separate commit for each inserted row.
    exec(db, "BEGIN");
    for (const Table& t : tables) {
        // A table not mentioned in rows is created empty. A negative count leaves the table out
        // altogether: {"visits", -1} gives a history without visits, while {"visits", 0} gives an
        // empty table.
        const int n = rows.value(QString::fromLatin1(t.name), 0);
        if (n >= 0)
            fill(db, t, n);
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void buildOne(const QString& path, const Table& table, int rows)
{
    const Table one[] = {table};
    // The count is stored under the table's own name, so the lookup in build() finds it.
    build(path, one, Rows{{QString::fromLatin1(table.name), rows}});
}

} // namespace

void chromeHistory(const QString& path, const Rows& rows)
{
    build(path, kChromeHistory, rows);
}
// Unlike the history functions, this takes a plain number, as the database has a single table. A
// negative number gives a database without it.
void chromeLogins(const QString& path, int rows)
{
    buildOne(path, kLogins, rows);
}
void chromeCookies(const QString& path, int rows)
{
    buildOne(path, kCookies, rows);
}
// The two counts are independent, so visits can be written without any items.
void safariHistory(const QString& path, int items, int visits)
{
    build(path, kSafari,
          Rows{{QStringLiteral("history_items"), items}, {QStringLiteral("history_visits"), visits}});
}
void firefoxPlaces(const QString& path, const Rows& rows)
{
    build(path, kPlaces, rows);
}

// Describes a process that must be alive at the time of the call, since its start time is read
// from /proc. The executable serves as the bundle identifier; executablePath is not filled in.
platform::RunningApp runningApp(qint64 pid, const QString& name, const QString& executable)
{
    platform::RunningApp app;
    app.pid = pid;
    app.name = name;
    app.bundleIdentifier = executable;
    platform::LinuxWorkspace::Process p;
    // The start time comes from the same parser that LinuxWorkspace offers, so both express it in
    // the same form.
    const auto stat = SysFile::read(QStringLiteral("/proc/%1/stat").arg(pid));
    // EXPECT is used since ASSERT cannot return from a function with a result. The right side runs
    // only if the file was read, so the optional is never dereferenced empty.
    EXPECT_TRUE(stat && platform::LinuxWorkspace::parseStat(*stat, &p));
    app.startTime = p.startTime;
    return app;
}

// Gives the number of rows, or -1 if the database or the table cannot be read, so a missing table
// differs from an empty one, which gives 0.
int rowCount(const QString& path, const QString& table)
{
    sqlite3* db = nullptr;
    int out = -1;
    // Read-only mode also keeps SQLite from creating a missing file, which would otherwise be left
    // behind by a mere check.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = "select count(*) from " + table.toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            out = sqlite3_column_int(stmt, 0);
        // Does nothing for a null statement, so it also fits the case where preparing failed.
        sqlite3_finalize(stmt);
    }
    // Runs after a failed open too, because SQLite usually hands out a connection even then and it
    // has to be released.
    sqlite3_close(db);
    return out;
}

} // namespace browserfixture
