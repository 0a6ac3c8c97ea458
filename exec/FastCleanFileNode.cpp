/*
 * Passes each removal to the shared AdminAuthorization and returns its answer unchanged.
 */
#include "exec/FastCleanFileNode.h"

#include "exec/AdminAuthorization.h"

FastCleanFileNode* FastCleanFileNode::shareInstall()
{
    static FastCleanFileNode shared;
    return &shared;
}

AdminAuthorization* FastCleanFileNode::admin()
{
    AdminAuthorization* admin = m_admin.load();
    // Threads that arrive together may each find null and fetch the pointer; it is atomic, so
    // their loads and stores do not race.
    if (!admin) {
        admin = AdminAuthorization::sharedAuthorization();
        m_admin.store(admin);
    }
    return admin;
}

bool FastCleanFileNode::removeFile(const QString& path)
{
    return admin()->synFastRemovePath(path);
}

bool FastCleanFileNode::removeFile(const QByteArray& fsPath)
{
    return admin()->synFastRemovePath(fsPath);
}

bool FastCleanFileNode::removeFile(const QByteArray& location, const QByteArray& fsPath)
{
    return admin()->synFastRemovePath(location, fsPath);
}
