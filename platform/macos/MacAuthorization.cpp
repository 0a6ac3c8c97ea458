/*
 * Supplies the Authorization implementation: a class over the Security framework on macOS,
 * PolkitAuthorization elsewhere. The macOS class gives callers numbers in place of system handles:
 * create() and createFromExternalForm() store a handle, calls that take a Ref look it up, and
 * free() or the destructor releases it. One mutex guards the map and the counter; it is held for
 * the lookup, not during the system call that follows.
 */
#include "platform/macos/MacAuthorization.h"

#include "platform/linux/PolkitAuthorization.h"

#ifdef Q_OS_MACOS
#include <QMutex>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include <Security/Authorization.h>
#include <sys/wait.h>
#endif

namespace platform {

#ifdef Q_OS_MACOS
namespace {

// The system's authorization services; references are kept here behind our own numbers.
class SecurityAuthorization : public Authorization {
public:
    ~SecurityAuthorization() override
    {
        // Releases the handles that were not freed. No lock is taken, so no other thread may still
        // be using the object.
        for (const auto& [ref, handle] : m_refs)
            AuthorizationFree(handle, kAuthorizationFlagDefaults);
    }

    Status create(Ref* ref) override
    {
        AuthorizationRef handle = nullptr;
        const OSStatus status =
            AuthorizationCreate(nullptr, kAuthorizationEmptyEnvironment, kAuthorizationFlagDefaults, &handle);
        // *ref is written on success only; after a failure the caller's value is unchanged.
        if (status == errAuthorizationSuccess)
            *ref = keep(handle);
        return status;
    }

    Status copyRights(Ref ref, const QString& right, quint32 flags) override
    {
        // The item points into this buffer, so name has to live until the call returns.
        const QByteArray name = right.toUtf8();
        AuthorizationItem item{name.constData(), 0, nullptr, 0};
        AuthorizationRights rights{1, &item};
        return AuthorizationCopyRights(handle(ref), &rights, kAuthorizationEmptyEnvironment,
                                       AuthorizationFlags(flags), nullptr);
    }

    Status makeExternalForm(Ref ref, ExternalForm* form) override
    {
        AuthorizationExternalForm external;
        const OSStatus status = AuthorizationMakeExternalForm(handle(ref), &external);
        // ExternalForm must be as large as external.bytes: a larger one would make this copy read
        // past the array, a smaller one would cut the form short.
        if (status == errAuthorizationSuccess)
            std::memcpy(form->data(), external.bytes, form->size());
        return status;
    }

    Status createFromExternalForm(const ExternalForm& form, Ref* ref) override
    {
        AuthorizationExternalForm external;
        std::memcpy(external.bytes, form.data(), form.size());
        AuthorizationRef handle = nullptr;
        const OSStatus status = AuthorizationCreateFromExternalForm(&external, &handle);
        // The rebuilt handle gets a number of its own and needs its own free().
        if (status == errAuthorizationSuccess)
            *ref = keep(handle);
        return status;
    }

    Status rightGet(const QString& right) override
    {
        // The definition is fetched just for the status; the dictionary belongs to the caller,
        // hence the release.
        CFDictionaryRef definition = nullptr;
        const OSStatus status = AuthorizationRightGet(right.toUtf8().constData(), &definition);
        if (definition)
            CFRelease(definition);
        return status;
    }

    Status free(Ref ref) override
    {
        AuthorizationRef handle = nullptr;
        {
            // Lookup and erase happen under one lock, so when two threads free the same ref, one
            // gets the handle and the other errAuthorizationInvalidRef.
            QMutexLocker lock(&m_mutex);
            const auto it = m_refs.find(ref);
            if (it == m_refs.end())
                return errAuthorizationInvalidRef;
            handle = it->second;
            m_refs.erase(it);
        }
        return AuthorizationFree(handle, kAuthorizationFlagDefaults);
    }

    Status executeWithPrivileges(Ref ref, const QString& tool, const QList<QByteArray>& arguments,
                                 QByteArray* report) override
    {
        // isRemoval() has to come first: the indexing below needs at least two arguments, and the
        // program started is the constant kRemoveTool, not the tool passed in.
        if (!isRemoval(tool, arguments))
            return kToolNotAllowed;
        // Local copies, because argv takes writable char pointers; the closing nullptr marks its
        // end.
        QByteArray flag = arguments[0], path = arguments[1];
        char* argv[] = {flag.data(), path.data(), nullptr};
        FILE* pipe = nullptr;
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
        const OSStatus status = AuthorizationExecuteWithPrivileges(handle(ref), kRemoveTool,
                                                                   kAuthorizationFlagDefaults, argv, &pipe);
#pragma clang diagnostic pop
        if (status != errAuthorizationSuccess)
            return status;
        char buffer[128];
        // fread waits for 128 bytes or the end of the output, so a longer report is cut to its
        // first 128 bytes. Without a pipe the report is empty.
        const size_t read = pipe ? std::fread(buffer, 1, sizeof buffer, pipe) : 0;
        if (pipe)
            std::fclose(pipe);
        // The service does not name the tool's process: wait for a child of ours to end.
        int childStatus = 0;
        while (waitpid(-1, &childStatus, 0) < 0 && errno == EINTR) {
        }
        *report = QByteArray(buffer, qsizetype(read));
        return kSuccess;
    }

private:
    Ref keep(AuthorizationRef handle)
    {
        QMutexLocker lock(&m_mutex);
        // Numbers count up from 1 and freed ones are not reused, so a stale Ref finds no entry.
        const Ref ref = m_next++;
        m_refs[ref] = handle;
        return ref;
    }
    AuthorizationRef handle(Ref ref)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_refs.find(ref);
        // An unknown ref becomes a null handle, and the caller returns whatever status the system
        // call gives for it.
        return it == m_refs.end() ? nullptr : it->second;
    }

    QMutex m_mutex;
    std::map<Ref, AuthorizationRef> m_refs;
    Ref m_next = 1;
};

} // namespace
#endif

std::unique_ptr<Authorization> makeMacAuthorization(const Platform& platform)
{
#ifdef Q_OS_MACOS
    (void)platform;
    return std::make_unique<SecurityAuthorization>();
#else
    return std::make_unique<PolkitAuthorization>(platform);
#endif
}

} // namespace platform
