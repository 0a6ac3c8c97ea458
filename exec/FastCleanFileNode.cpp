#include "exec/FastCleanFileNode.h"

#include "exec/AdminAuthorization.h"

FastCleanFileNode* FastCleanFileNode::shareInstall()
{
    static FastCleanFileNode shared;
    return &shared;
}

bool FastCleanFileNode::removeFile(const QString& path)
{
    AdminAuthorization* admin = m_admin.load();
    if (!admin) {
        admin = AdminAuthorization::sharedAuthorization();
        m_admin.store(admin);
    }
    return admin->synFastRemovePath(path);
}
