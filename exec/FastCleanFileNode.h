#pragma once
// The junk cleaner's and the duplicate finder's way to remove one chosen item: the two-stage
// removal of the shared AdminAuthorization. One shared instance for the process; call from the
// caller's background thread, one item after another.

#include <QString>

#include <atomic>

class AdminAuthorization;

class FastCleanFileNode {
public:
    static FastCleanFileNode* shareInstall();

    // True when the item is gone.
    bool removeFile(const QString& path);
    // The same for the exact bytes of a path (names need not be UTF-8).
    bool removeFile(const QByteArray& fsPath);

private:
    FastCleanFileNode() = default;
    AdminAuthorization* admin();

    std::atomic<AdminAuthorization*> m_admin{nullptr}; // the shared remover, taken on first use
};
