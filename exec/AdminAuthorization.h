#pragma once
// The privileged remover the junk cleaner and the duplicate finder share: removal of an item the
// user chose, plainly first and, when that fails, by "rm -rf" with administrator rights. The
// rights are asked for once (one dialog) and kept for the rest of the run. The shared instance
// lives as long as the process; callers remove one item after another on their own background
// thread (calls are serialised, and the dialog blocks its caller).

#include "exec/AuthorizationSession.h"

#include <QByteArray>
#include <QString>

class AdminAuthorization {
public:
    // The single instance, made on first call; it uses the current platform's rights service.
    static AdminAuthorization* sharedAuthorization();
    // An instance of its own on a given service (null: the platform's), for tests.
    explicit AdminAuthorization(platform::Authorization* service = nullptr);

    // Asks for the rights unless they are held; true when held.
    bool allocAuthorization();
    // A fresh reference sharing the held rights, or 0.
    platform::Authorization::Ref getAuthorizationRet();
    // Releases the rights; always true.
    bool freeAuthorization();

    // Privileged removal of one path with the shared instance's rights (asked for if needed).
    static bool removeItemAtPath(const QString& path);
    // Removal of one item: made deletable when it is not, removed plainly, and with rights when
    // that fails. True when the item is gone.
    bool synFastRemovePath(const QString& path);
    bool synFastRemovePath(const QByteArray& fsPath);
    // The same for an item chosen below location (a folder fsPath lies in, e.g. the searched
    // folder): both stages reach it from location without following a link (the rights stage
    // where the platform can). The rights stage is not tried when the plain one met a link or
    // mount point where a folder was listed.
    bool synFastRemovePath(const QByteArray& location, const QByteArray& fsPath);

private:
    bool removeWithRights(const QByteArray& fsPath, const QByteArray& location = QByteArray());

    exec::AuthorizationSession m_session;
};
