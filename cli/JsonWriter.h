#pragma once
// A small streaming JSON writer for the command-line face. Strings are taken as raw bytes:
// valid UTF-8 is written as it is, every byte that is not part of valid UTF-8 is written as the
// escape \udcXX (XX the byte), so names with any bytes survive a round trip (Python reads them
// back with json.loads and os.fsencode).

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdio>

class JsonWriter {
public:
    explicit JsonWriter(bool pretty = true) : m_pretty(pretty) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const char* name);
    JsonWriter& value(const QByteArray& rawBytes);
    JsonWriter& value(const char* bytes, qsizetype length);
    JsonWriter& value(const QString& text) { return value(text.toUtf8()); }
    JsonWriter& value(const char* text) { return value(QByteArray(text)); }
    JsonWriter& value(qint64 number);
    JsonWriter& value(quint64 number);
    JsonWriter& value(int number) { return value(qint64(number)); }
    JsonWriter& value(bool flag);
    JsonWriter& null();

    const QByteArray& data() const { return m_out; }
    // Forgets what was written so far, keeping the buffer, and goes on where it was: a long output
    // is written out piece by piece instead of held whole.
    void clear() { m_out.resize(0); }
    void reserve(qsizetype bytes) { m_out.reserve(bytes); }

    static QByteArray quote(const QByteArray& rawBytes);
    // The string form of raw bytes, quotes included, as value() writes it: appended to out, or
    // written at out (room for maxStringLength(length) bytes), giving the end of what was written.
    static void appendString(QByteArray& out, const char* bytes, qsizetype length);
    static char* writeString(char* out, const char* bytes, qsizetype length);
    static constexpr qsizetype maxStringLength(qsizetype length) { return 6 * length + 2; }

private:
    void beforeValue();
    void newline();

    struct Level {
        bool isObject;
        int count;
    };
    QByteArray m_out;
    QVector<Level> m_stack;
    bool m_pretty;
    bool m_afterKey = false;
};
