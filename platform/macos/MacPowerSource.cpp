/*
 * Fetches the battery report by running a program and blocking until it ends, or from the fallback
 * source if that program is not executable.
 */
#include "platform/macos/MacPowerSource.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

MacPowerSource::MacPowerSource(std::unique_ptr<PowerSource> hostFallback, QString program)
    : m_fallback(std::move(hostFallback)), m_program(std::move(program))
{
}

QString MacPowerSource::batteryReport() const
{
    if (!QFileInfo(m_program).isExecutable())
        return m_fallback ? m_fallback->batteryReport() : QString();
    QProcess pmset;
    pmset.setProcessChannelMode(QProcess::SeparateChannels);
    pmset.start(m_program, {QStringLiteral("-g"), QStringLiteral("batt")}, QIODevice::ReadOnly);
    // A timeout gives an empty report, not the fallback's; the second wait lets the killed child
    // finish.
    if (!pmset.waitForFinished(10000)) {
        pmset.kill();
        pmset.waitForFinished();
        return {};
    }
    return QString::fromUtf8(pmset.readAllStandardOutput());
}

} // namespace platform
