/*
 * Turns a printf-style format and typed arguments into one line and passes it to a replaceable
 * sink. format walks the format string and hands each conversion to formatOne; write drops the
 * line while a Silence lives, and otherwise calls a copy of the current sink. Capture swaps in its
 * own sink and puts the previous one back when destroyed, so overlapping captures must end in
 * reverse order of their start.
 */
#include "base/Log.h"

#include <QMutex>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <syslog.h>

namespace Log {
namespace {

QMutex g_sinkMutex;
Sink g_sink;
// A count rather than a flag, so Silence objects can overlap: lines flow again once the last one
// is gone.
std::atomic<int> g_silenced{0};

void defaultSink(const QString& line)
{
    const QByteArray utf8 = line.toUtf8();
    // Passed through "%s" so that a percent sign in the line is not taken as a conversion.
    syslog(LOG_USER | LOG_NOTICE, "%s", utf8.constData());
    std::fprintf(stderr, "%s\n", utf8.constData());
}

// Formats one printf conversion with a single argument, normalising the length modifier.
QString formatOne(const std::string& spec, char conv, const Arg& arg)
{
    std::string base = spec; // flags, width, precision (no length)
    char buf[512];
    switch (conv) {
    case 'd':
    case 'i':
    case 'c': {
        long long v = 0;
        if (auto p = std::get_if<long long>(&arg))
            v = *p;
        else if (auto u = std::get_if<unsigned long long>(&arg))
            v = static_cast<long long>(*u);
        else if (auto d = std::get_if<double>(&arg))
            v = static_cast<long long>(*d);
        // The length modifier must match the type of v. format has stripped the caller's, so
        // "%5ld" arrives as "%5" and becomes "%5lld".
        if (conv == 'c')
            std::snprintf(buf, sizeof buf, (base + "c").c_str(), int(v));
        else
            std::snprintf(buf, sizeof buf, (base + "lld").c_str(), v);
        return QString::fromUtf8(buf);
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        // A negative argument wraps to 64 bits: -1 with %x prints sixteen f's. A text argument
        // leaves v at 0.
        unsigned long long v = 0;
        if (auto p = std::get_if<unsigned long long>(&arg))
            v = *p;
        else if (auto s = std::get_if<long long>(&arg))
            v = static_cast<unsigned long long>(*s);
        else if (auto d = std::get_if<double>(&arg))
            v = static_cast<unsigned long long>(*d);
        std::snprintf(buf, sizeof buf, (base + "ll" + conv).c_str(), v);
        return QString::fromUtf8(buf);
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
        double v = 0;
        if (auto d = std::get_if<double>(&arg))
            v = *d;
        else if (auto s = std::get_if<long long>(&arg))
            v = double(*s);
        else if (auto u = std::get_if<unsigned long long>(&arg))
            v = double(*u);
        std::snprintf(buf, sizeof buf, (base + conv).c_str(), v);
        return QString::fromUtf8(buf);
    }
    default: // 's' and '@': the value as text
        if (auto s = std::get_if<QString>(&arg))
            return *s;
        if (auto i = std::get_if<long long>(&arg))
            return QString::number(*i);
        if (auto u = std::get_if<unsigned long long>(&arg))
            return QString::number(*u);
        return QString::number(std::get<double>(arg));
    }
}

} // namespace

QString format(const char* fmt, const std::vector<Arg>& args)
{
    QString out;
    size_t next = 0;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            // Collect a run of plain bytes so multi-byte UTF-8 stays intact.
            const char* start = p;
            while (p[1] && p[1] != '%')
                ++p;
            // p stands on the last byte of the run, hence the + 1; the loop's own ++p then moves
            // on to the '%' or the terminator.
            out += QString::fromUtf8(start, p - start + 1);
            continue;
        }
        if (p[1] == '%') {
            out += QLatin1Char('%');
            ++p;
            continue;
        }
        std::string spec = "%";
        ++p;
        // The test of *p is needed because strchr also finds the terminating NUL.
        while (*p && std::strchr("-+ #0123456789.*", *p))
            spec += *p++;
        while (*p && std::strchr("hlLqjzt", *p))
            ++p; // length modifiers are normalised per conversion
        // A format that ends inside a conversion, such as "50%", gives "50". Leaving here keeps
        // the loop's ++p from stepping past the terminator.
        if (!*p)
            break;
        const char conv = *p;
        if (next < args.size())
            out += formatOne(spec, conv, args[next++]);
        else
            out += QStringLiteral("(null)");
    }
    return out;
}

bool enabled()
{
    return g_silenced.load(std::memory_order_relaxed) == 0;
}

Silence::Silence()
{
    ++g_silenced;
}

Silence::~Silence()
{
    --g_silenced;
}

void write(const QString& line)
{
    if (!enabled())
        return;
    Sink sink;
    {
        // Only the copy is made under the lock. The sink runs after it is released, so it may call
        // write or setSink itself without deadlocking.
        QMutexLocker lock(&g_sinkMutex);
        sink = g_sink;
    }
    if (sink)
        sink(line);
    else
        defaultSink(line);
}

Sink setSink(Sink sink)
{
    QMutexLocker lock(&g_sinkMutex);
    Sink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

struct Capture::State {
    mutable QMutex mutex;
    QStringList lines;
};

Capture::Capture() : m_state(std::make_shared<State>())
{
    // The sink keeps its own reference to the state: a write on another thread may have copied the
    // sink and call it after this Capture is gone.
    auto state = m_state;
    m_previous = setSink([state](const QString& line) {
        QMutexLocker lock(&state->mutex);
        state->lines.append(line);
    });
}

Capture::~Capture()
{
    setSink(std::move(m_previous));
}

QStringList Capture::lines() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->lines;
}

} // namespace Log
