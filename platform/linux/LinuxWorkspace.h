#pragma once

#include "platform/Platform.h"

namespace platform {

// Running applications from /proc (the user's own processes with an executable), web pages and
// files opened through xdg-open, files revealed through the desktop's FileManager1 service.
class LinuxWorkspace : public Workspace {
public:
    explicit LinuxWorkspace(QString procRoot = QStringLiteral("/proc"));
    QList<RunningApp> runningApplications() const override;
    bool openUrl(const QUrl& url) override;
    bool revealInFileManager(const QString& path) override;

private:
    QString m_procRoot;
};

} // namespace platform
