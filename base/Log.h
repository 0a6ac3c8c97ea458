#pragma once
// One line per event, written with the fixed format strings of the program. The format is
// printf's, plus "%@" for an object (any QString-convertible value). Lines go to syslog and
// standard error; tests replace the sink to capture them. Safe to call from any thread.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace Log {

using Arg = std::variant<long long, unsigned long long, double, QString>;
using Sink = std::function<void(const QString& line)>;

QString format(const char* fmt, const std::vector<Arg>& args);
void write(const QString& line);

// Replaces the sink; an empty sink restores syslog + standard error. Returns the previous one.
Sink setSink(Sink sink);

template <typename T> Arg toArg(const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return static_cast<long long>(value);
    else if constexpr (std::is_enum_v<T>)
        return static_cast<long long>(value);
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return static_cast<long long>(value);
    else if constexpr (std::is_integral_v<T>)
        return static_cast<unsigned long long>(value);
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<double>(value);
    else if constexpr (std::is_convertible_v<T, QString>)
        return QString(value);
    else if constexpr (std::is_same_v<T, std::string>)
        return QString::fromStdString(value);
    else
        return value.toString();
}

// False while a Silence lives: lines are thrown away, so a caller may skip building a costly one.
bool enabled();

// Throws every line away while it lives (a command-line run prints its own results; one
// diagnostic line per file would only cost time).
class Silence {
public:
    Silence();
    ~Silence();
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;
};

// Captures every line written while it lives (for tests).
class Capture {
public:
    Capture();
    ~Capture();
    QStringList lines() const;
    bool contains(const QString& line) const { return lines().contains(line); }

private:
    struct State;
    std::shared_ptr<State> m_state;
    Sink m_previous;
};

} // namespace Log

template <typename... Args> void blog(const char* fmt, const Args&... args)
{
    if (Log::enabled())
        Log::write(Log::format(fmt, {Log::toArg(args)...}));
}
