#pragma once
// While it lives, the engines' log lines go to the system log only, so standard error says nothing
// but what went wrong with the command.

#include "base/Log.h"

#include <syslog.h>

class SyslogOnly {
public:
    SyslogOnly()
        : m_previous(Log::setSink(
              [](const QString& line) { syslog(LOG_USER | LOG_NOTICE, "%s", line.toUtf8().constData()); }))
    {
    }
    ~SyslogOnly() { Log::setSink(m_previous); }
    SyslogOnly(const SyslogOnly&) = delete;
    SyslogOnly& operator=(const SyslogOnly&) = delete;

private:
    Log::Sink m_previous;
};
