#pragma once
// One freedesktop desktop entry (.desktop file): the keys of its [Desktop Entry] group. A missing,
// unreadable or malformed file reads as an entry without keys. Stateless; any thread.

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

class DesktopEntry {
public:
    static DesktopEntry read(const QString& path);
    static DesktopEntry parse(const QByteArray& data);

    QString value(const QString& key) const { return m_values.value(key); }
    bool boolValue(const QString& key) const { return m_values.value(key) == QLatin1String("true"); }
    // The value for the first of the languages that has one ("zh_CN", then "zh"), else the plain key.
    QString localized(const QString& key, const QStringList& languages) const;
    bool isEmpty() const { return m_values.isEmpty(); }

    // A visible application: Type=Application, not NoDisplay, not Hidden.
    bool isVisibleApplication() const;
    // The program of the Exec line: its first word, quotes and "env VAR=..." prefixes removed.
    QString program() const;
    // The words of an Exec line: blanks separate words except inside double quotes; a backslash
    // takes the next character as it is.
    static QStringList execWords(const QString& exec);

    // "sub/name.desktop" below an applications folder gives the id "sub-name.desktop".
    static QString desktopFileId(const QString& relativePath);

private:
    QHash<QString, QString> m_values;
};

} // namespace platform
