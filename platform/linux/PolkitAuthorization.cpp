#include "platform/linux/PolkitAuthorization.h"

#include "platform/CommandPath.h"
#include "platform/Platform.h"
#include "platform/RemoveTree.h"
#include "platform/linux/AdminRemoveProtocol.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// pkexec's exit statuses when the helper did not run.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

// One answer line of the helper, without its newline; false at end of input.
bool readLine(int fd, QByteArray* line)
{
    // Reads byte by byte so that nothing after the newline is consumed; there is no buffer to keep
    // it for the next call. Input that ends in the middle of a line counts as end of input.
    line->clear();
    for (;;) {
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        // Bytes past 4096 are dropped but still read, so the next call starts at a line's
        // beginning.
        if (line->size() < 4096)
            line->append(c);
    }
}

// send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return; without it SIGPIPE could end the whole application.
bool sendAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reaps the child so it does not stay a zombie. -1 stands for a child ended by a signal as well as
// for a failed wait.
int waitForExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

PolkitAuthorization::PolkitAuthorization(const Platform& platform)
    : PolkitAuthorization(platform, geteuid() == 0)
{
}

// m_formKey is drawn anew for each object and written into its external forms, which ties a form
// to the object that made it.
PolkitAuthorization::PolkitAuthorization(const Platform& platform, bool runningAsRoot)
    : m_platform(platform), m_root(runningAsRoot), m_formKey(QRandomGenerator::system()->generate64())
{
}

PolkitAuthorization::~PolkitAuthorization()
{
    QMutexLocker lock(&m_mutex);
    stopHelperLocked();
}

Authorization::Status PolkitAuthorization::create(Ref* ref)
{
    QMutexLocker lock(&m_mutex);
    *ref = m_nextRef++;
    m_refs[*ref] = false;
    return kSuccess;
}

Authorization::Status PolkitAuthorization::copyRights(Ref ref, const QString& right, quint32 flags)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_refs.find(ref);
    if (it == m_refs.end())
        return kInvalidRef;
    if (right != QLatin1String(kAdminRight))
        return kUnknownRight;
    // The flags matter only while the rights are not held: once they are, a further reference gets
    // the right without a dialog. With neither flag set the answer is kInteractionNotAllowed, as
    // that test comes first.
    if (!rightsHeldLocked()) {
        if (!(flags & InteractionAllowed))
            return kInteractionNotAllowed;
        if (!(flags & ExtendRights))
            return kDenied;
        // The mutex stays held while the user answers, so a second caller waits and, if the rights
        // were granted, finds them held instead of raising another dialog.
        if (const Status status = startHelperLocked(); status != kSuccess)
            return status;
    }
    it->second = true;
    return kSuccess;
}

Authorization::Status PolkitAuthorization::makeExternalForm(Ref ref, ExternalForm* form)
{
    QMutexLocker lock(&m_mutex);
    if (!m_refs.count(ref))
        return kInvalidRef;
    // Layout: the reference, then the key, then zeros, in the machine's own byte order.
    // createFromExternalForm reads the same offsets, so both must change together.
    form->fill(0);
    std::memcpy(form->data(), &ref, sizeof ref);
    std::memcpy(form->data() + sizeof ref, &m_formKey, sizeof m_formKey);
    return kSuccess;
}

Authorization::Status PolkitAuthorization::createFromExternalForm(const ExternalForm& form, Ref* ref)
{
    QMutexLocker lock(&m_mutex);
    Ref source = 0;
    quint64 key = 0;
    std::memcpy(&source, form.data(), sizeof source);
    std::memcpy(&key, form.data() + sizeof source, sizeof key);
    const auto it = m_refs.find(source);
    if (key != m_formKey || it == m_refs.end())
        return kInvalidRef;
    *ref = m_nextRef++;
    // The new reference inherits whether the source had the right at this moment; later changes to
    // one do not reach the other.
    m_refs[*ref] = it->second;
    return kSuccess;
}

Authorization::Status PolkitAuthorization::rightGet(const QString& right)
{
    // Tells only whether the right is known, not whether anyone holds it.
    return right == QLatin1String(kAdminRight) ? kSuccess : kUnknownRight;
}

Authorization::Status PolkitAuthorization::free(Ref ref)
{
    // The helper stays: the rights last for the run, whichever references come and go.
    QMutexLocker lock(&m_mutex);
    return m_refs.erase(ref) ? kSuccess : kInvalidRef;
}

Authorization::Status PolkitAuthorization::executeWithPrivileges(Ref ref, const QString& tool,
                                                                 const QList<QByteArray>& arguments,
                                                                 QByteArray* report)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_refs.find(ref);
    if (it == m_refs.end())
        return kInvalidRef;
    // Must come before arguments[1] is read below as the path to remove.
    if (!isRemoval(tool, arguments))
        return kToolNotAllowed;
    // A reference keeps its mark after the helper has ended, so the rights themselves are checked
    // as well.
    if (!it->second || !rightsHeldLocked())
        return kDenied;
    return removeLocked(QByteArray(), arguments[1], report);
}

Authorization::Status PolkitAuthorization::removeBelowWithPrivileges(Ref ref, const QByteArray& location,
                                                                     const QByteArray& path,
                                                                     QByteArray* report)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_refs.find(ref);
    if (it == m_refs.end())
        return kInvalidRef;
    if (!it->second || !rightsHeldLocked())
        return kDenied;
    return removeLocked(location, path, report);
}

// kSuccess means the request was dealt with, not that the path is gone: an empty *report means
// removed, and any text in it says why not. kToolFailed is left for a lost helper.
Authorization::Status PolkitAuthorization::removeLocked(const QByteArray& location, const QByteArray& path,
                                                        QByteArray* report)
{
    report->clear();
    if (m_root) {
        std::string error;
        if (location.isEmpty()) {
            if (!removeTree(path.toStdString(), false, &error))
                *report = QByteArray::fromStdString(error);
            return kSuccess;
        }
        std::vector<std::string> components;
        if (!SafeTree::componentsBelow(location.toStdString(), path.toStdString(), &components)) {
            *report = path + ": not below " + location;
            return kSuccess;
        }
        const SafeTree::Outcome outcome = SafeTree::removeTree(location.toStdString(), components);
        // A run without issues still counts as failed when the chosen item itself was not removed.
        if (!outcome.ok() || !outcome.chosenRemoved)
            *report = outcome.issues.empty() ? path + ": not removed"
                                             : QByteArray::fromStdString(outcome.firstError());
        return kSuccess;
    }
    // NUL ends each field of the request, so a path containing one would reach the helper as two
    // fields.
    if (path.contains('\0') || location.contains('\0')) {
        *report = "path contains a NUL byte";
        return kSuccess;
    }
    // Removing /a/b gives "/a/b" and a NUL; removing it below /a gives kBelowRequest, "/a" and
    // "/a/b", each followed by a NUL.
    const QByteArray request =
        location.isEmpty() ? path + '\0'
                           : QByteArray(adminremove::kBelowRequest) + '\0' + location + '\0' + path + '\0';
    QByteArray line;
    if (!sendAll(m_socket, request) || !readLine(m_socket, &line)) {
        stopHelperLocked(); // the helper is gone, and the rights with it
        return kToolFailed;
    }
    if (line != adminremove::kOk)
        *report =
            line.startsWith(adminremove::kFailPrefix) ? line.mid(qstrlen(adminremove::kFailPrefix)) : line;
    // An empty report would read as success, so a failure line without text gets a message of its
    // own.
    if (report->isEmpty() && line != adminremove::kOk)
        *report = "removal failed";
    return kSuccess;
}

Authorization::Status PolkitAuthorization::startHelperLocked()
{
    const QString pkexec = m_platform.commands().findExecutable(QStringLiteral("pkexec"));
    const QString helper =
        m_platform.resources().pathForResource(QLatin1String(adminremove::kHelperName), {});
    if (pkexec.isEmpty() || !QFileInfo(helper).isExecutable())
        return kUnavailable;

    // Close-on-exec keeps both descriptors out of the started program; the copies dup2 makes as
    // its standard input and output do not carry the flag and stay open.
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return kToolFailed;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sv[1], STDOUT_FILENO);
    QByteArray pkexecPath = QFile::encodeName(pkexec);
    QByteArray helperPath = QFile::encodeName(helper);
    char* argv[] = {pkexecPath.data(), helperPath.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, pkexecPath.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this copy is open, readLine below would not see end of input if pkexec exits without
    // an answer, and would wait forever.
    close(sv[1]);
    if (spawned != 0) {
        close(sv[0]);
        return kToolFailed;
    }

    // Here the polkit dialog is shown; the helper announces itself once it runs with the rights.
    QByteArray line;
    // From here the object owns the socket and the process; stopHelperLocked releases both.
    if (readLine(sv[0], &line) && line == adminremove::kReady) {
        m_socket = sv[0];
        m_helperPid = pid;
        return kSuccess;
    }
    // Closed before waiting, so a child still reading its input sees the end of it and can exit.
    close(sv[0]);
    switch (waitForExit(pid)) {
    case kPkexecDismissed:
        return kCanceled;
    case kPkexecNotAuthorized:
        return kDenied;
    default:
        return kToolFailed;
    }
}

void PolkitAuthorization::stopHelperLocked()
{
    // No helper is running, so calling this again, or in a run as root, does nothing.
    if (m_socket < 0)
        return;
    close(m_socket); // end of input: the helper ends
    m_socket = -1;
    waitForExit(m_helperPid);
    m_helperPid = -1;
}

} // namespace platform
