#pragma once
// The junk cleaner's and the duplicate finder's way to remove one chosen item: the two-stage
// removal of the shared AdminAuthorization. One shared instance for the process; call from the
// caller's background thread, one item after another.

#include <QByteArray>
#include <QString>

#include <atomic>

class AdminAuthorization;

class FastCleanFileNode {
public:
    static FastCleanFileNode* shareInstall();

    // True when the item is gone.
    bool removeFile(const QString& path);
    // The same for a path given as the file system's exact bytes (names that are not UTF-8).
    bool removeFile(const QByteArray& fsPath);
    // The same for an item chosen below location (the folder it was found in, e.g. the searched
    // folder): nothing between location and the item is reached through a link.
    bool removeFile(const QByteArray& location, const QByteArray& fsPath);

private:
    AdminAuthorization* admin();

    FastCleanFileNode() = default;

    std::atomic<AdminAuthorization*> m_admin{nullptr}; // the shared remover, taken on first use
};
