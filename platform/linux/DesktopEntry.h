#pragma once
// A desktop entry file read and written as the freedesktop Desktop Entry Specification says: the
// keys of its [Desktop Entry] group, the escapes of string values, the quoting and field codes of
// the Exec command line, OnlyShowIn/NotShowIn. Plain values; any thread.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class DesktopEntry {
public:
    // The entry in text; none when the text is not UTF-8 or has no [Desktop Entry] group.
    static std::optional<DesktopEntry> parse(const QByteArray& text);
    // The entry of a file; an entry without keys when the file is missing, unreadable, too large
    // to be an entry, or malformed.
    static DesktopEntry read(const QString& path);

    bool isEmpty() const { return m_keys.isEmpty(); }

    bool contains(const QString& key) const { return m_keys.contains(key); }
    // A string value with its escapes (\s \n \t \r \\) undone; empty when absent.
    QString string(const QString& key) const;
    // A localestring value for a locale such as "zh_CN.UTF-8@mod", matched as the
    // specification orders it (lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, plain).
    QString localeString(const QString& key, const QString& locale) const;
    // A boolean value: true only for "true".
    bool boolean(const QString& key) const;
    // A list of strings separated by ';' ("\;" is a literal semicolon).
    QStringList stringList(const QString& key) const;
    // The value for the first of the languages that has one ("zh_CN", then "zh"), else the plain key.
    QString localized(const QString& key, const QStringList& languages) const;

    // A visible application: Type=Application, not NoDisplay, not Hidden.
    bool isVisibleApplication() const;
    // The program its Exec line starts: the first word unquoted, "env VAR=..." prefixes skipped;
    // empty when the line's quoting is broken.
    QString program() const;
    // "sub/name.desktop" below an applications folder gives the id "sub-name.desktop".
    static QString desktopFileId(const QString& relativePath);

    // The words of an Exec value (escapes already undone) with their quoting undone; none when the
    // quoting is broken (an unterminated quote). Field codes are left in place.
    static std::optional<QStringList> splitCommandLine(const QString& exec);
    // One word with the field code "%%" undone; none when it holds any other field code, so that
    // it cannot be taken as a literal path.
    static std::optional<QString> literalArgument(const QString& word);
    // The argument quoted for an Exec line ("...", with " ` $ \ escaped and % doubled); the whole
    // line still goes through escapeString() before it is written.
    static QString quoteArgument(const QString& argument);
    // A string value escaped for writing (\\ \n \t \r, and \s for blanks at either end).
    static QString escapeString(const QString& value);

    // Whether an entry with these OnlyShowIn/NotShowIn lists is meant for a session whose
    // XDG_CURRENT_DESKTOP names these desktops.
    static bool isShownIn(const QStringList& onlyShowIn, const QStringList& notShowIn,
                          const QStringList& desktops);

    // The text with key set to value in its [Desktop Entry] group (every other line unchanged);
    // an added key goes right after the group header. The text must parse().
    static QByteArray withKey(const QByteArray& text, const QString& key, const QString& value);

private:
    QHash<QString, QString> m_keys; // as written, escapes not undone
};

} // namespace platform
