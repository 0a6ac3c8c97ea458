#pragma once
// The items a junk scan has taken so far, so that no file is counted (and later removed) twice:
// not through two rules, not in two categories, not as part of an item that is already listed.
// Used by one scan on one thread.

#include <QByteArray>
#include <QList>

#include <set>

class ScanClaims {
public:
    // A path no item may equal, lie in or contain (an application's folder while it runs).
    void protect(const QByteArray& path);

    // A path a running process holds open. hasHeld tells whether a real path (no link in it)
    // equals or contains one: such an item is in use and never listed. A held path inside a
    // listed folder does not keep the folder's other items from being listed.
    void hold(const QByteArray& path);
    bool hasHeld(const QByteArray& realPath) const;

    // Takes the candidates of one category (absolute paths, in scan order) and returns the
    // indices of those it keeps, in scan order. Within the category the outermost of nested
    // candidates wins and the first of equal ones. A candidate is dropped when it equals or lies
    // in a path taken before or protected, or when it contains one (removing it would take the
    // earlier item with it).
    QList<int> take(const QList<QByteArray>& candidates);

    // "/a//b/" -> "/a/b".
    static QByteArray normalized(const QByteArray& path);

private:
    bool coveredBy(const QByteArray& path, const std::set<QByteArray>& set) const;
    bool contains(const QByteArray& path, const std::set<QByteArray>& set) const;

    std::set<QByteArray> m_taken;   // earlier categories, and protected paths
    std::set<QByteArray> m_current; // the category being taken
    std::set<QByteArray> m_held;
};
