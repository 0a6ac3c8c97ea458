/*
 * Carries command-line arguments from raw bytes to QString and back without loss, and builds
 * absolute paths on the bytes. cliDecode() lets utf8SequenceLength() decide, position by position,
 * whether to decode a sequence or escape one byte, and cliBytes() undoes exactly that, so the two
 * must agree on the escape range. cliAbsolutePath() starts from cliBytes(), and cliPathAsText() is
 * the strict check before a path becomes ordinary text.
 */
#include "cli/CliArguments.h"

#include <QStringDecoder>

#include <QList>

#include <unistd.h>

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when the byte there does not start one.
int utf8SequenceLength(const unsigned char* s, qsizetype i, qsizetype n)
{
    const unsigned char c = s[i];
    int length;
    unsigned min;
    unsigned code;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > n)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        code = (code << 6) | (s[i + k] & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values past the Unicode range (F4 90
    // 80 80 gives 0x110000) and encoded surrogates, which could otherwise be confused with
    // escapes.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString cliDecode(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString text;
    text.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const int length = utf8SequenceLength(s, i, n);
        if (length == 0) {
            // Bytes below 0x80 always count as valid, so escapes fall in U+DC80 to U+DCFF. Only
            // one byte is consumed, so a valid character right after a broken sequence is still
            // decoded.
            text += QChar(char16_t(0xDC00 + s[i]));
            ++i;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + i, length);
        i += length;
    }
    return text;
}

QStringList cliArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << cliDecode(QByteArray(argv[i]));
    return args;
}

QByteArray cliBytes(const QString& argument)
{
    QByteArray bytes;
    bytes.reserve(argument.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= argument.size(); ++i) {
        // A low surrogate after a high one is half of a real character, not an escape: U+10080 is
        // stored as D800 DC80. The loop runs one step past the end to flush the last stretch of
        // plain text.
        const bool escaped = i < argument.size() && argument[i].unicode() >= 0xDC80 &&
                             argument[i].unicode() <= 0xDCFF &&
                             (i == 0 || !argument[i - 1].isHighSurrogate());
        if (i < argument.size() && !escaped)
            continue;
        bytes += QStringView(argument).mid(start, i - start).toUtf8();
        if (escaped)
            bytes += char(argument[i].unicode() - 0xDC00);
        start = i + 1;
    }
    return bytes;
}

QByteArray cliAbsolutePath(const QString& argument)
{
    QByteArray path = cliBytes(argument);
    if (!path.startsWith('/')) {
        QByteArray cwd(4096, '\0');
        while (!::getcwd(cwd.data(), size_t(cwd.size())))
            cwd.resize(cwd.size() * 2);
        cwd.truncate(qsizetype(qstrlen(cwd.constData())));
        path = cwd + '/' + path;
    }
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // Works on the text of the path alone, without resolving links; at the root it has no
        // effect, so "/a/../../b" becomes "/b".
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    QByteArray cleaned;
    for (const QByteArray& part : parts)
        cleaned += '/' + part;
    return cleaned.isEmpty() ? QByteArray("/") : cleaned;
}

bool cliPathAsText(const QByteArray& path, QString* text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder(path);
    // The decoder converts only when its result is assigned, so the error state must be read after
    // that line. The text is written even on failure.
    return !decoder.hasError();
}
