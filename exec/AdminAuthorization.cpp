/*
 * Removes one item in stages: it tries to make the item deletable, removes it plainly, and turns
 * to administrator rights if that fails. The synFastRemovePath overloads narrow down to the one
 * taking a location, where the stages are decided. The session member holds the rights between
 * calls, so later items can reuse them until freeAuthorization is called.
 */
#include "exec/AdminAuthorization.h"

#include "base/Log.h"
#include "exec/FileRemoval.h"

using exec::FileRemoval;

namespace {
// The texts are matched to the session's steps by position, so their order matters. Each needs its
// one %d for the error code.
const exec::AuthorizationTexts kTexts{
    "Error Creating Initial Authorization: %d",
    "Copy Rights failed: %d",
    "Make ExternalForm failed: %d",
    "Creat Ret failed: %d",
    "Copy Rights failed: %d",
    "Get Rights failed: %d",
    "Free Rights failed: %d",
};
} // namespace

AdminAuthorization* AdminAuthorization::sharedAuthorization()
{
    static AdminAuthorization shared;
    return &shared;
}

AdminAuthorization::AdminAuthorization(platform::Authorization* service) : m_session(kTexts, service) {}

bool AdminAuthorization::allocAuthorization()
{
    return m_session.allocAuthorization();
}

platform::Authorization::Ref AdminAuthorization::getAuthorizationRet()
{
    return m_session.freshReference();
}

bool AdminAuthorization::freeAuthorization()
{
    return m_session.freeAuthorization();
}

bool AdminAuthorization::removeItemAtPath(const QString& path)
{
    // Goes straight to the rights stage, with no plain attempt first.
    return sharedAuthorization()->removeWithRights(FileRemoval::fileSystemRepresentation(path));
}

bool AdminAuthorization::removeWithRights(const QByteArray& fsPath, const QByteArray& location)
{
    // The path is checked before the rights are asked for, so an unsuitable path never brings up
    // the dialog.
    if (!FileRemoval::isRemovablePath(fsPath) || !allocAuthorization())
        return false;
    // The session takes location first, while this method takes fsPath first. Both are QByteArray,
    // so the compiler would not notice a swap.
    return m_session.removeWithRights(location, fsPath);
}

bool AdminAuthorization::synFastRemovePath(const QString& path)
{
    return synFastRemovePath(FileRemoval::fileSystemRepresentation(path));
}

bool AdminAuthorization::synFastRemovePath(const QByteArray& fsPath)
{
    return synFastRemovePath(QByteArray(), fsPath);
}

bool AdminAuthorization::synFastRemovePath(const QByteArray& location, const QByteArray& fsPath)
{
    if (!FileRemoval::isRemovablePath(fsPath))
        return false;
    QList<QByteArray> below;
    // An empty location means no starting folder was given, and the check is skipped. The
    // components are not used further; the call serves to reject a path that does not lie below
    // location.
    if (!location.isEmpty() && !FileRemoval::componentsBelow(location, fsPath, &below))
        return false;
    if (!FileRemoval::isDeletableFileAtPath(fsPath)) {
        QString error;
        // A failure here is only logged, because the removal below may still succeed.
        if (!FileRemoval::makeDeletable(fsPath, &error))
            blog("Set deletable attributed failed: %@", error);
    }
    const FileRemoval::Result plain =
        location.isEmpty() ? FileRemoval::remove(fsPath) : FileRemoval::remove(location, fsPath);
    if (plain == FileRemoval::Result::Removed)
        return true;
    // A link or a mount met on the way is a reason to stop, not to try harder with more rights.
    if (plain == FileRemoval::Result::Refused)
        return false;
    return removeWithRights(fsPath, location);
}
