#pragma once

#include "platform/Authorization.h"

#include <QMutex>

#include <map>

#include <sys/types.h>

namespace platform {

class Platform;

// Administrator rights on Linux: one interactive polkit authorization per run. The first request
// that may interact starts our privileged helper through pkexec (the polkit dialog); the helper
// stays until the program ends, so later requests, from any reference, ask nothing. A dismissed
// or refused dialog leaves the rights not held and the next request asks again. Running as root
// needs no helper: removals run in this process.
//
// Reads pkexec from the platform's command path and the helper from its resource folder at the
// moment of asking. All operations are serialised; the interactive one blocks its caller.
class PolkitAuthorization : public Authorization {
public:
    explicit PolkitAuthorization(const Platform& platform);
    PolkitAuthorization(const Platform& platform, bool runningAsRoot);
    ~PolkitAuthorization() override;

    Status create(Ref* ref) override;
    Status copyRights(Ref ref, const QString& right, quint32 flags) override;
    Status makeExternalForm(Ref ref, ExternalForm* form) override;
    Status createFromExternalForm(const ExternalForm& form, Ref* ref) override;
    Status rightGet(const QString& right) override;
    Status free(Ref ref) override;
    Status executeWithPrivileges(Ref ref, const QString& tool, const QList<QByteArray>& arguments,
                                 QByteArray* report) override;
    Status removeBelowWithPrivileges(Ref ref, const QByteArray& location, const QByteArray& path,
                                     QByteArray* report) override;

private:
    // The removal of path (below location when location is not empty), rights checked by the caller.
    Status removeLocked(const QByteArray& location, const QByteArray& path, QByteArray* report);
    bool rightsHeldLocked() const { return m_root || m_socket >= 0; }
    Status startHelperLocked();
    void stopHelperLocked();

    const Platform& m_platform;
    const bool m_root;
    QMutex m_mutex;
    std::map<Ref, bool> m_refs; // reference -> whether it holds the rights
    Ref m_nextRef = 1;
    quint64 m_formKey; // marks external forms made by this instance
    pid_t m_helperPid = -1;
    int m_socket = -1; // our end of the helper's standard input and output
};

} // namespace platform
