#include "common/NetFetch.h"

#include "base/Log.h"
#include "platform/Platform.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace NetFetch {
namespace {

// The helper's own start-up and exit, on top of the request's time.
constexpr int kStartGraceMs = 5000;

bool isWebUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// Runs netfetch with the arguments; the exit code when it ended by itself in time, else none.
// At most maxOutput bytes of its output are kept in *output (when given).
std::optional<int> run(const QStringList& arguments, int timeoutMs, QByteArray* output, qint64 maxOutput)
{
    QProcess process;
    process.setProgram(platform::current().resources().pathForResource(QStringLiteral("netfetch"), QString()));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    bool overdue = false;
    // Keeps one byte past the limit, so a caller can tell "too long" from "exactly the limit".
    auto keep = [&] {
        const QByteArray part = process.readAllStandardOutput();
        if (output && output->size() <= maxOutput)
            output->append(part.left(maxOutput + 1 - output->size()));
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, keep);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        overdue = true;
        loop.quit();
    });
    deadline.start(timeoutMs + kStartGraceMs);
    process.start();
    loop.exec();
    if (process.error() == QProcess::FailedToStart) {
        blog("netfetch could not be started: %@", process.errorString());
        return std::nullopt;
    }
    if (overdue || process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    keep();
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process.exitCode();
}

} // namespace

bool answers(const QUrl& url, int timeoutMs)
{
    if (!isWebUrl(url))
        return false;
    return run({QStringLiteral("answer"), url.toString(QUrl::FullyEncoded), QString::number(qMax(1, timeoutMs))},
               timeoutMs, nullptr, 0) == 0;
}

std::optional<QByteArray> get(const QUrl& url, int timeoutMs, qint64 maxBytes)
{
    if (!isWebUrl(url) || maxBytes < 0)
        return std::nullopt;
    QByteArray body;
    const auto code = run({QStringLiteral("get"), url.toString(QUrl::FullyEncoded),
                           QString::number(qMax(1, timeoutMs)), QString::number(maxBytes)},
                          timeoutMs, &body, maxBytes);
    if (code != 0 || body.size() > maxBytes)
        return std::nullopt;
    return body;
}

} // namespace NetFetch
