/*
 * Builds JSON text in one growing buffer, with a stack holding an entry for each open object or
 * array. Keys, values and opening brackets all pass through beforeValue, which uses the top
 * entry's count to place commas and line breaks. Callers must pair each begin with its end and
 * write a key before each value inside an object, as nothing here checks it. String bytes are
 * escaped by writeString, which the static helpers share.
 */
#include "cli/JsonWriter.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

// Length of the valid UTF-8 sequence starting at p, or 0 when it is not one.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    // Reads p[0] straight away, so the caller must ensure p < end.
    const unsigned char c = p[0];
    int len = 0;
    // The smallest code point that needs this length. C0 AF decodes to 0x2F, below 0x80, and is
    // rejected as overlong.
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
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. E2 82 AC starts with 2 and ends as 0x20AC.
    unsigned cp = c & (0x3F >> (len - 1));
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Encoded surrogates are refused too, so their bytes are escaped one by one like other invalid
    // input.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Which bytes go out as they are: ASCII from the space up, except the quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
    // Bytes from 0x80 up stay false, which sends them to the UTF-8 check in writeString.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

constexpr char kHex[] = "0123456789abcdef";

} // namespace

// The caller provides maxStringLength(size) bytes, as one input byte can grow to six. No
// terminating NUL is written; the returned end gives the length.
char* JsonWriter::writeString(char* out, const char* data, qsizetype size)
{
    *out++ = '"';
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        // A run of plain bytes is copied in one piece.
        const auto* run = p;
        while (p < end && kPlain[*p])
            ++p;
        if (p > run) {
            std::memcpy(out, run, size_t(p - run));
            out += p - run;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            *out++ = '\\';
            switch (c) {
            case '"':
            case '\\':
                *out++ = char(c);
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                std::memcpy(out, "u00", 3);
                out[3] = kHex[c >> 4];
                out[4] = kHex[c & 0xF];
                out += 5;
            }
            ++p;
            continue;
        }
        const int len = utf8SequenceLength(p, end);
        if (len == 0) {
            // A byte that is not part of valid UTF-8: the lone surrogate U+DCxx keeps it.
            std::memcpy(out, "\\udc", 4);
            out[4] = kHex[c >> 4];
            out[5] = kHex[c & 0xF];
            out += 6;
            ++p;
        } else {
            std::memcpy(out, p, size_t(len));
            out += len;
            p += len;
        }
    }
    *out++ = '"';
    return out;
}

// Grows the buffer to the worst case, writes in place, then cuts it to the real end: 3 bytes of
// input first claim 20. The data must not lie inside out, since the resize may move it.
void JsonWriter::appendString(QByteArray& out, const char* data, qsizetype size)
{
    const qsizetype at = out.size();
    out.resize(at + maxStringLength(size));
    // Taken after the first resize, which may have moved the buffer.
    char* begin = out.data();
    out.resize(writeString(begin + at, data, size) - begin);
}

namespace {

template <typename Number> void appendNumber(QByteArray& out, Number number)
{
    // The longest 64-bit value takes 20 characters, sign included, so the conversion always fits.
    // to_chars adds no NUL, hence the explicit length.
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, number);
    out.append(buf, result.ptr - buf);
}

} // namespace

QByteArray JsonWriter::quote(const QByteArray& raw)
{
    QByteArray out;
    out.reserve(raw.size() + 2);
    appendString(out, raw.constData(), raw.size());
    return out;
}

// Indents two spaces per open level. The end methods pop their level first, so a closing bracket
// lines up with the line that opened it.
void JsonWriter::newline()
{
    if (!m_pretty)
        return;
    m_out += '\n';
    m_out.append(m_stack.size() * 2, ' ');
}

// In {"a":1,"b":2} key a finds count 0 and gets no comma, the 1 is let through by m_afterKey, and
// key b finds count 1 and gets one. A key and its value thus count once.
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
    // Pushed after beforeValue, so that the new object is counted in its parent and not in itself.
    m_stack.append({true, 0});
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    // Read before the level is popped; an empty object closes on the same line as {}.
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
    appendString(m_out, name, qsizetype(std::strlen(name)));
    m_out += m_pretty ? ": " : ":";
    // Makes the next beforeValue skip the comma and line break, so the value stays beside its key.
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
    appendString(m_out, bytes, length);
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
