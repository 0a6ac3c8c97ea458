#pragma once
// Browser profiles as the browsers lay them out, built in a test's folder: SQLite databases with
// the browsers' own table schemas and a given number of rows, and helpers to read them back.

#include "platform/Platform.h"

#include <QList>
#include <QMap>
#include <QString>

namespace browserfixture {

// Rows per table; the schema of every table comes from the browser's own layout.
using Rows = QMap<QString, int>;

// A Chromium-family History database (urls, visits, downloads, downloads_url_chains,
// keyword_search_terms), with rows as given (missing tables are dropped when rows < 0).
void chromeHistory(const QString& path, const Rows& rows);
void chromeLogins(const QString& path, int rows);
void chromeCookies(const QString& path, int rows);
// Safari History.db: history_items and history_visits.
void safariHistory(const QString& path, int items, int visits);
// Firefox places.sqlite: moz_places, moz_historyvisits, moz_annos, moz_keywords, moz_bookmarks.
void firefoxPlaces(const QString& path, const Rows& rows);

// A running process of the test as the workspace lists it (its start time read from /proc).
platform::RunningApp runningApp(qint64 pid, const QString& name = {}, const QString& executable = {});

// Rows of a table; -1 when the database or table cannot be read.
int rowCount(const QString& path, const QString& table);

} // namespace browserfixture
