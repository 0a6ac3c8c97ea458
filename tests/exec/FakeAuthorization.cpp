#include "tests/exec/FakeAuthorization.h"

#include <cstring>

int FakeAuthorization::prompts() const
{
    QMutexLocker lock(&m_mutex);
    return m_prompts;
}

QList<QByteArray> FakeAuthorization::removed() const
{
    QMutexLocker lock(&m_mutex);
    return m_removed;
}

int FakeAuthorization::openReferences() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_refs.size());
}

platform::Authorization::Status FakeAuthorization::create(Ref* ref)
{
    QMutexLocker lock(&m_mutex);
    if (const Status s = failing_(Step::Create))
        return s;
    *ref = m_next++;
    m_refs[*ref] = false;
    return kSuccess;
}

platform::Authorization::Status FakeAuthorization::copyRights(Ref ref, const QString& right, quint32 flags)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_refs.find(ref);
    if (it == m_refs.end())
        return kInvalidRef;
    if (right != QLatin1String(kAdminRight))
        return kUnknownRight;
    if (const Status s = failing_(flags & PreAuthorize ? Step::CopyRights : Step::Confirm))
        return s;
    if (!m_granted) {
        if (!(flags & InteractionAllowed))
            return kInteractionNotAllowed;
        // Counted before the cancel check, so a dismissed dialog is a prompt too.
        ++m_prompts;
        if (cancel)
            return kCanceled;
        m_granted = true;
    }
    it->second = true;
    return kSuccess;
}

platform::Authorization::Status FakeAuthorization::makeExternalForm(Ref ref, ExternalForm* form)
{
    QMutexLocker lock(&m_mutex);
    if (const Status s = failing_(Step::MakeForm))
        return s;
    if (!m_refs.count(ref))
        return kInvalidRef;
    // The form carries just the id, so it can be turned back only while the source reference is
    // still open.
    form->fill(0);
    std::memcpy(form->data(), &ref, sizeof ref);
    return kSuccess;
}

platform::Authorization::Status FakeAuthorization::createFromExternalForm(const ExternalForm& form, Ref* ref)
{
    QMutexLocker lock(&m_mutex);
    if (const Status s = failing_(Step::FromForm))
        return s;
    Ref source = 0;
    std::memcpy(&source, form.data(), sizeof source);
    const auto it = m_refs.find(source);
    if (it == m_refs.end())
        return kInvalidRef;
    *ref = m_next++;
    // Copies the flag as it is now; rights gained later by the source don't reach the new
    // reference.
    m_refs[*ref] = it->second;
    return kSuccess;
}

platform::Authorization::Status FakeAuthorization::rightGet(const QString& right)
{
    QMutexLocker lock(&m_mutex);
    if (const Status s = failing_(Step::RightGet))
        return s;
    return right == QLatin1String(kAdminRight) ? kSuccess : kUnknownRight;
}

platform::Authorization::Status FakeAuthorization::free(Ref ref)
{
    QMutexLocker lock(&m_mutex);
    // Erased before the injected failure is looked up, so the reference is gone even when free
    // reports an error.
    const bool known = m_refs.erase(ref) > 0;
    if (const Status s = failing_(Step::Free))
        return s;
    return known ? kSuccess : kInvalidRef;
}

platform::Authorization::Status FakeAuthorization::executeWithPrivileges(Ref ref, const QString& tool,
                                                                         const QList<QByteArray>& arguments,
                                                                         QByteArray* report)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_refs.find(ref);
    if (it == m_refs.end())
        return kInvalidRef;
    if (!it->second)
        return kDenied;
    if (!isRemoval(tool, arguments))
        return kToolNotAllowed;
    // The path is recorded even if it is set to fail; that failure shows only in the report, while
    // the status is still success.
    m_removed.append(arguments[1]);
    *report = failing.contains(arguments[1]) ? QByteArray("rm: Operation not permitted") : QByteArray();
    return kSuccess;
}
