/*
 * Keeps one administrator authorization and runs privileged removals with it. allocAuthorization
 * creates the reference, obtains the right and stores the external form; removeWithRights then
 * makes a short-lived reference from that form through freshReference, runs the removal and frees
 * it. The mutex guards the held flag, the reference and the form together. Rights must be acquired
 * first: without them freshReference yields 0 and does not ask.
 */
#include "exec/AuthorizationSession.h"

#include "base/Log.h"
#include "exec/FileRemoval.h"
#include "platform/Platform.h"

namespace exec {

using platform::Authorization;

namespace {
// Interaction allowed, extend rights, pre-authorize: this is where the dialog appears.
constexpr quint32 kAcquireFlags =
    Authorization::InteractionAllowed | Authorization::ExtendRights | Authorization::PreAuthorize;
// Interaction allowed, extend rights: confirms rights already held.
constexpr quint32 kConfirmFlags = Authorization::InteractionAllowed | Authorization::ExtendRights;
// What a privileged run may report before it counts as failed.
constexpr qsizetype kReportLimit = 128;
} // namespace

// Copies the struct but not the strings it points to, so the texts must outlive the session, as
// must a service passed in. There is no destructor: held rights stay until freeAuthorization is
// called.
AuthorizationSession::AuthorizationSession(const AuthorizationTexts& texts, Authorization* service)
    : m_texts(texts), m_service(service)
{
}

Authorization& AuthorizationSession::service() const
{
    return m_service ? *m_service : platform::current().authorization();
}

bool AuthorizationSession::allocAuthorization()
{
    QMutexLocker lock(&m_mutex);
    if (m_held)
        return true;
    m_held = true;
    const QString right = QLatin1String(Authorization::kAdminRight);
    Authorization::Status status = service().create(&m_ref);
    if (status != Authorization::kSuccess) {
        blog(m_texts.create, status);
    } else if (status = service().copyRights(m_ref, right, kAcquireFlags);
               status != Authorization::kSuccess) {
        blog(m_texts.copyRights, status);
    } else if (status = service().makeExternalForm(m_ref, &m_form); status != Authorization::kSuccess) {
        blog(m_texts.makeExternalForm, status);
    }
    // A failure at any step undoes the whole attempt, including the m_held set above, so the next
    // call starts from create again. The failing step has logged already, hence no second line for
    // the release.
    if (status != Authorization::kSuccess)
        releaseLocked(false);
    return m_held;
}

Authorization::Ref AuthorizationSession::freshReference()
{
    QMutexLocker lock(&m_mutex);
    if (!m_held)
        return 0;
    const QString right = QLatin1String(Authorization::kAdminRight);
    Authorization::Ref ref = 0;
    if (const auto status = service().createFromExternalForm(m_form, &ref);
        status != Authorization::kSuccess) {
        blog(m_texts.createFromExternalForm, status);
        return ref;
    }
    // A failed confirmation is logged but the reference is still returned; it belongs to the
    // caller, who must free it.
    if (const auto status = service().copyRights(ref, right, kConfirmFlags);
        status != Authorization::kSuccess)
        blog(m_texts.confirmRights, status);
    else if (const auto got = service().rightGet(right); got != Authorization::kSuccess)
        blog(m_texts.getRight, got);
    return ref;
}

bool AuthorizationSession::freeAuthorization()
{
    QMutexLocker lock(&m_mutex);
    releaseLocked(true);
    return true;
}

// The caller holds m_mutex, which is not recursive, so taking it here would deadlock.
void AuthorizationSession::releaseLocked(bool logFailure)
{
    if (m_ref != 0) {
        if (const auto status = service().free(m_ref); status != Authorization::kSuccess && logFailure)
            blog(m_texts.free, status);
    }
    m_ref = 0;
    m_held = false;
    m_form.fill(0);
}

bool AuthorizationSession::removeWithRights(const QByteArray& fsPath)
{
    return removeWithRights(QByteArray(), fsPath);
}

bool AuthorizationSession::removeWithRights(const QByteArray& location, const QByteArray& fsPath)
{
    QList<QByteArray> below;
    if (!FileRemoval::isRemovablePath(fsPath) ||
        (!location.isEmpty() && !FileRemoval::componentsBelow(location, fsPath, &below)))
        return false;
    // The lock is held only inside freshReference, so a long removal does not block other users of
    // the session.
    const Authorization::Ref ref = freshReference();
    QByteArray report;
    const auto status = location.isEmpty()
                            ? service().executeWithPrivileges(ref, QLatin1String(Authorization::kRemoveTool),
                                                              {QByteArrayLiteral("-rf"), fsPath}, &report)
                            : service().removeBelowWithPrivileges(ref, location, fsPath, &report);
    if (ref != 0)
        service().free(ref);
    if (status != Authorization::kSuccess)
        return false;
    // An empty prefix means an empty report, so a single byte of output already counts as failure.
    return report.left(kReportLimit).isEmpty();
}

} // namespace exec
