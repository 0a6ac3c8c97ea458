/*
 * Reads, queries and edits the [Desktop Entry] group of desktop files. parse keeps the values
 * still escaped in m_keys, and each accessor undoes the escaping it needs: string and localeString
 * run unescape at once, stringList splits first, and program passes the unescaped Exec on to
 * splitCommandLine. quoteArgument and escapeString are the writing side of those two layers, while
 * withKey edits the text itself so that the other lines keep their place. Failed parsing is
 * nullopt, but read turns it into an empty entry.
 */
#include "platform/linux/DesktopEntry.h"

#include <QFile>

#include <QStringDecoder>

namespace platform {
namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");

std::optional<QString> decodeUtf8(const QByteArray& text)
{
    // Stateless makes a sequence cut off at the end of the text an error, instead of holding it
    // back for a next chunk that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = decoder.decode(text);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

QString withoutCarriageReturn(const QString& line)
{
    return line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
}

bool isGroupHeader(const QString& line)
{
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

// Splits "Key = value" (blanks around '=' ignored); false for comments, blanks and other lines.
bool splitEntry(const QString& line, QString* key, QString* value)
{
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Covers both a line without "=" (-1) and one that starts with it (0), which has no key.
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    *value = line.mid(eq + 1).trimmed();
    return !key->isEmpty();
}

// Goes through once from left to right, so an escaped backslash never joins what follows it: \\s
// gives a backslash and an s, not a backslash and a blank. A lone backslash at the end is kept.
QString unescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[i + 1].unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += c;
            continue; // not an escape of strings: kept for the next rule to read
        }
        ++i;
    }
    return out;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text)
{
    const std::optional<QString> decoded = decodeUtf8(text);
    if (!decoded)
        return std::nullopt;
    DesktopEntry entry;
    bool seen = false, inGroup = false;
    for (const QString& raw : decoded->split(QLatin1Char('\n'))) {
        const QString line = withoutCarriageReturn(raw).trimmed();
        if (isGroupHeader(line)) {
            inGroup = line == kGroup && !seen; // a repeated group is not read twice
            seen = seen || inGroup;
            continue;
        }
        QString key, value;
        // The first of two equal keys wins. Values go in unescaped by nobody yet, because
        // stringList must still tell \; from a separator.
        if (inGroup && splitEntry(line, &key, &value) && !entry.m_keys.contains(key))
            entry.m_keys.insert(key, value);
    }
    if (!seen)
        return std::nullopt;
    return entry;
}

QString DesktopEntry::string(const QString& key) const
{
    return unescape(m_keys.value(key));
}

// Tries the most specific name first: sr_RS.UTF-8@latin looks for key[sr_RS@latin], key[sr_RS],
// key[sr@latin] and key[sr], then the plain key. The first one present is taken even when its
// value is empty, unlike in localized.
QString DesktopEntry::localeString(const QString& key, const QString& locale) const
{
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding plays no part in matching.
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0)
        rest.truncate(dot);
    QString lang = rest, country;
    if (const qsizetype us = rest.indexOf(QLatin1Char('_')); us >= 0) {
        lang = rest.left(us);
        country = rest.mid(us + 1);
    }
    QStringList candidates;
    if (!country.isEmpty() && !modifier.isEmpty())
        candidates << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    if (!country.isEmpty())
        candidates << lang + QLatin1Char('_') + country;
    if (!modifier.isEmpty())
        candidates << lang + QLatin1Char('@') + modifier;
    if (!lang.isEmpty())
        candidates << lang;
    for (const QString& c : candidates) {
        const QString localized = key + QLatin1Char('[') + c + QLatin1Char(']');
        if (m_keys.contains(localized))
            return unescape(m_keys.value(localized));
    }
    return string(key);
}

bool DesktopEntry::boolean(const QString& key) const
{
    // Only the exact word counts: a missing key, "True" and "1" are all false.
    return m_keys.value(key) == QLatin1String("true");
}

// Splits before unescaping, so that \; can stand for a semicolon inside an item: a;b\;c; gives "a"
// and "b;c". The closing semicolon adds no empty item, but two in a row in the middle do.
QStringList DesktopEntry::stringList(const QString& key) const
{
    const QString value = m_keys.value(key);
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char(';')) {
            cur += QLatin1Char(';');
            ++i;
        } else if (value[i] == QLatin1Char(';')) {
            out << unescape(cur);
            cur.clear();
        } else {
            cur += value[i];
        }
    }
    if (!cur.isEmpty())
        out << unescape(cur);
    return out;
}

// Expects a value already unescaped. A quote need not start or end a word: a"b c"d is the one word
// "ab cd". An empty line gives an empty list, while a quote left open gives nullopt.
std::optional<QStringList> DesktopEntry::splitCommandLine(const QString& exec)
{
    QStringList words;
    QString cur;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Leaves inWord set, so the word runs on until a blank, and a bare "" still yields
                // an empty word.
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringView(u"\"`$\\").contains(exec[i + 1])) {
                // Inside quotes a backslash is dropped only before one of these four characters;
                // before any other it is kept as text.
                cur += exec[++i];
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words << cur;
            cur.clear();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << cur;
    return words;
}

// Takes one word from splitCommandLine: 100%% gives 100%, while %f gives nullopt.
std::optional<QString> DesktopEntry::literalArgument(const QString& word)
{
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i] != QLatin1Char('%')) {
            out += word[i];
            continue;
        }
        if (i + 1 == word.size() || word[i + 1] != QLatin1Char('%'))
            return std::nullopt; // a field code (or a lone %) is no literal text
        out += QLatin1Char('%');
        ++i;
    }
    return out;
}

// Always quotes, so blanks and empty arguments survive splitCommandLine, and doubles % for
// literalArgument: 5" 10% becomes "5\" 10%%". The result still needs escapeString before it goes
// into a file, since reading unescapes the value before it splits the words.
QString DesktopEntry::quoteArgument(const QString& argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (QStringView(u"\"`$\\").contains(c))
            out += QLatin1Char('\\');
        out += c;
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
    }
    return out + QLatin1Char('"');
}

// The reverse of unescape for a single string. Semicolons pass through unchanged, so this alone
// does not protect an item of a list.
QString DesktopEntry::escapeString(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case ' ':
            // Blanks at either end would be trimmed away on reading.
            out += (i == 0 || i + 1 == value.size()) ? QStringLiteral("\\s") : QStringLiteral(" ");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The order of desktops decides: the first one named in either list settles it, and OnlyShowIn is
// asked first for each. With desktops A, B, OnlyShowIn B and NotShowIn A, the entry is hidden
// because A comes first. When no desktop is named, an entry with an OnlyShowIn list stays hidden.
bool DesktopEntry::isShownIn(const QStringList& onlyShowIn, const QStringList& notShowIn,
                             const QStringList& desktops)
{
    for (const QString& d : desktops) {
        if (onlyShowIn.contains(d))
            return true;
        if (notShowIn.contains(d))
            return false;
    }
    return onlyShowIn.isEmpty();
}

// Writes value as given, so the caller must have escaped it.
QByteArray DesktopEntry::withKey(const QByteArray& text, const QString& key, const QString& value)
{
    QStringList lines = decodeUtf8(text).value_or(QString()).split(QLatin1Char('\n'));
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype header = -1;
    bool inGroup = false, replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = withoutCarriageReturn(lines[i]).trimmed();
        if (isGroupHeader(line)) {
            // The next header ends the group; a key of the same name in a later group must not be
            // touched.
            if (inGroup)
                break;
            inGroup = line == kGroup;
            if (inGroup)
                header = i;
            continue;
        }
        QString k, v;
        if (inGroup && splitEntry(line, &k, &v) && k == key) {
            lines[i] = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        if (header < 0) {
            lines.prepend(kGroup);
            header = 0;
        }
        // Right below the header the new key is sure to be in the group, whatever groups follow.
        lines.insert(header + 1, entry);
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

DesktopEntry DesktopEntry::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(1 << 20); // entries are small; a huge file is not one
    // Bytes left over mean the file is larger than the limit, and half an entry is not parsed; one
    // of exactly 1048576 bytes still passes.
    if (!file.atEnd())
        return {};
    return parse(text).value_or(DesktopEntry());
}

// Takes each language as an exact suffix, in the caller's order, without the splitting that
// localeString does. An empty translation is passed over in favour of the next language or the
// plain key.
QString DesktopEntry::localized(const QString& key, const QStringList& languages) const
{
    for (const QString& language : languages) {
        const QString localizedKey = key + QLatin1Char('[') + language + QLatin1Char(']');
        if (contains(localizedKey) && !string(localizedKey).isEmpty())
            return string(localizedKey);
    }
    return string(key);
}

// An entry without a Type is not visible, so the empty entry from a failed read is left out too.
bool DesktopEntry::isVisibleApplication() const
{
    return string(QStringLiteral("Type")) == QLatin1String("Application") && !boolean(QStringLiteral("NoDisplay")) &&
           !boolean(QStringLiteral("Hidden"));
}

// Looks past a leading env and its assignments: env A=1 "my app" %U gives "my app". A missing Exec
// or an open quote gives an empty string.
QString DesktopEntry::program() const
{
    const QStringList words = splitCommandLine(string(QStringLiteral("Exec"))).value_or(QStringList());
    qsizetype i = 0;
    if (i < words.size() && words[i] == QLatin1String("env")) {
        ++i;
        while (i < words.size() && words[i].contains(QLatin1Char('=')))
            ++i;
    }
    return i < words.size() ? words[i] : QString();
}

// A file in a subfolder gets its folder into the id: kde/foo.desktop becomes kde-foo.desktop. The
// path must be relative, or the id would start with a dash.
QString DesktopEntry::desktopFileId(const QString& relativePath)
{
    QString id = relativePath;
    id.replace(QLatin1Char('/'), QLatin1Char('-'));
    return id;
}

} // namespace platform
