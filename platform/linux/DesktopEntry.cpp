#include "platform/linux/DesktopEntry.h"

#include <QFile>

namespace platform {
namespace {

QString unescape(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        switch (raw[++i].unicode()) {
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
        default:
            out += raw[i];
            break;
        }
    }
    return out;
}

} // namespace

DesktopEntry DesktopEntry::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.read(1 << 20)); // entries are small; a huge file is not one
}

DesktopEntry DesktopEntry::parse(const QByteArray& data)
{
    DesktopEntry entry;
    bool inMain = false;
    for (const QByteArray& rawLine : data.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq).trimmed());
        if (!entry.m_values.contains(key))
            entry.m_values.insert(key, unescape(QString::fromUtf8(line.mid(eq + 1).trimmed())));
    }
    return entry;
}

QString DesktopEntry::localized(const QString& key, const QStringList& languages) const
{
    for (const QString& lang : languages) {
        const QString v = m_values.value(key + QLatin1Char('[') + lang + QLatin1Char(']'));
        if (!v.isEmpty())
            return v;
    }
    return m_values.value(key);
}

bool DesktopEntry::isVisibleApplication() const
{
    return value(QStringLiteral("Type")) == QLatin1String("Application") &&
           !boolValue(QStringLiteral("NoDisplay")) && !boolValue(QStringLiteral("Hidden"));
}

QStringList DesktopEntry::execWords(const QString& exec)
{
    QStringList words;
    QString word;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c.isSpace() && !quoted) {
            if (any || !word.isEmpty())
                words << word;
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    if (any || !word.isEmpty())
        words << word;
    return words;
}

QString DesktopEntry::program() const
{
    const QStringList words = execWords(value(QStringLiteral("Exec")));
    qsizetype i = 0;
    if (i < words.size() && words[i] == QLatin1String("env")) {
        ++i;
        while (i < words.size() && words[i].contains(QLatin1Char('=')))
            ++i;
    }
    return i < words.size() ? words[i] : QString();
}

QString DesktopEntry::desktopFileId(const QString& relativePath)
{
    QString id = relativePath;
    id.replace(QLatin1Char('/'), QLatin1Char('-'));
    return id;
}

} // namespace platform
