#pragma once
// Administrator rights held by one owner: the shared remover for the whole run, or one uninstall
// window's executor until it goes. The rights are asked for once (the only step that may show a
// dialog) and kept with their external form; every privileged run takes a fresh reference made
// from that form. A refused or cancelled request leaves nothing held, so the next one asks again.
// Each owner logs its own texts. Callable from any thread; calls are serialised.

#include "platform/Authorization.h"

#include <QByteArray>
#include <QMutex>

namespace exec {

// The log line of each step; each takes the status code.
struct AuthorizationTexts {
    const char* create;
    const char* copyRights;
    const char* makeExternalForm;
    const char* createFromExternalForm;
    const char* confirmRights;
    const char* getRight;
    const char* free;
};

class AuthorizationSession {
public:
    // service null: the current platform's, looked up on every use.
    AuthorizationSession(const AuthorizationTexts& texts, platform::Authorization* service);
    AuthorizationSession(const AuthorizationSession&) = delete;
    AuthorizationSession& operator=(const AuthorizationSession&) = delete;

    // True when the rights are held, asking the user first if they are not.
    bool allocAuthorization();
    // A fresh reference sharing the held rights, confirmed; 0 when none are held.
    platform::Authorization::Ref freshReference();
    // Releases the rights; always true (a failed release is logged).
    bool freeAuthorization();
    // "rm -rf" of fsPath with a fresh reference; does not ask for rights. True when the tool ran
    // and reported nothing.
    bool removeWithRights(const QByteArray& fsPath);
    // The same for an item chosen below location, reached from it without following links where
    // the platform can.
    bool removeWithRights(const QByteArray& location, const QByteArray& fsPath);

private:
    platform::Authorization& service() const;
    void releaseLocked(bool logFailure);

    const AuthorizationTexts m_texts;
    platform::Authorization* const m_service;
    QMutex m_mutex;
    bool m_held = false;
    platform::Authorization::Ref m_ref = 0;
    platform::Authorization::ExternalForm m_form{};
};

} // namespace exec
