#include "cli/JsonWriter.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// Length of the valid UTF-8 sequence starting at p, or 0 when it is not one.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = p[0];
    int len = 0;
    unsigned min = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < len)
        return 0;
    unsigned cp = c & (0x3F >> (len - 1));
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Which ASCII bytes go out as they are: everything from the space up, except the quote and the
// backslash.
constexpr bool isPlain(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

void appendQuoted(QByteArray& out, const char* data, qsizetype size)
{
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    char buf[8];
    while (p < end) {
        // A run of plain bytes is copied in one piece.
        const auto* run = p;
        while (p < end && isPlain(*p))
            ++p;
        if (p > run)
            out.append(reinterpret_cast<const char*>(run), p - run);
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            }
            ++p;
            continue;
        }
        const int len = utf8SequenceLength(p, end);
        if (len == 0) {
            std::snprintf(buf, sizeof buf, "\\udc%02x", c);
            out += buf;
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), len);
            p += len;
        }
    }
    out += '"';
}

template <typename Number> void appendNumber(QByteArray& out, Number number)
{
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, number);
    out.append(buf, result.ptr - buf);
}

} // namespace

QByteArray JsonWriter::quote(const QByteArray& raw)
{
    QByteArray out;
    out.reserve(raw.size() + 2);
    appendQuoted(out, raw.constData(), raw.size());
    return out;
}

void JsonWriter::newline()
{
    if (!m_pretty)
        return;
    m_out += '\n';
    m_out.append(m_stack.size() * 2, ' ');
}

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_stack.isEmpty()) {
        if (m_stack.last().count++ > 0)
            m_out += ',';
        newline();
    }
}

JsonWriter& JsonWriter::beginObject()
{
    beforeValue();
    m_out += '{';
    m_stack.append({true, 0});
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    const bool empty = m_stack.last().count == 0;
    m_stack.removeLast();
    if (!empty)
        newline();
    m_out += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    beforeValue();
    m_out += '[';
    m_stack.append({false, 0});
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    const bool empty = m_stack.last().count == 0;
    m_stack.removeLast();
    if (!empty)
        newline();
    m_out += ']';
    return *this;
}

JsonWriter& JsonWriter::key(const char* name)
{
    beforeValue();
    appendQuoted(m_out, name, qsizetype(std::strlen(name)));
    m_out += m_pretty ? ": " : ":";
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::value(const QByteArray& rawBytes)
{
    return value(rawBytes.constData(), rawBytes.size());
}

JsonWriter& JsonWriter::value(const char* bytes, qsizetype length)
{
    beforeValue();
    appendQuoted(m_out, bytes, length);
    return *this;
}

JsonWriter& JsonWriter::value(qint64 number)
{
    beforeValue();
    appendNumber(m_out, number);
    return *this;
}

JsonWriter& JsonWriter::value(quint64 number)
{
    beforeValue();
    appendNumber(m_out, number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    beforeValue();
    m_out += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    m_out += "null";
    return *this;
}
