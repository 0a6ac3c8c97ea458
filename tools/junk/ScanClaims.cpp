/*
 * Decides which paths a scan may list by comparing normalized byte strings, without touching the
 * disk. protect and each take feed m_taken, which later takes are checked against, so protected
 * paths must be added first. Held paths stay in a separate set that take does not consult; the
 * caller asks hasHeld.
 */
#include "tools/junk/ScanClaims.h"

#include <algorithm>
#include <numeric>

QByteArray ScanClaims::normalized(const QByteArray& path)
{
    QByteArray out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && out.endsWith('/'))
            continue;
        out += c;
    }
    // Runs of slashes are already collapsed, so one chop is enough; the size test keeps "/"
    // itself.
    if (out.size() > 1 && out.endsWith('/'))
        out.chop(1);
    return out;
}

void ScanClaims::protect(const QByteArray& path)
{
    m_taken.insert(normalized(path));
}

void ScanClaims::hold(const QByteArray& path)
{
    m_held.insert(normalized(path));
}

bool ScanClaims::hasHeld(const QByteArray& realPath) const
{
    const QByteArray p = normalized(realPath);
    return m_held.count(p) || contains(p, m_held);
}

bool ScanClaims::coveredBy(const QByteArray& path, const std::set<QByteArray>& set) const
{
    if (set.count(path))
        return true;
    // Looks up each parent in turn: "/a/b/c" tries "/a/b", then "/a".
    for (qsizetype slash = path.lastIndexOf('/'); slash > 0; slash = path.lastIndexOf('/', slash - 1)) {
        if (set.count(path.left(slash)))
            return true;
    }
    return false;
}

bool ScanClaims::contains(const QByteArray& path, const std::set<QByteArray>& set) const
{
    // The added slash makes "/a" match "/a/x" but not "/ab". Paths with this prefix sort together,
    // so checking the first entry at or after it is enough.
    const QByteArray prefix = path + '/';
    const auto it = set.lower_bound(prefix);
    return it != set.end() && it->startsWith(prefix);
}

QList<int> ScanClaims::take(const QList<QByteArray>& candidates)
{
    QList<QByteArray> paths;
    paths.reserve(candidates.size());
    for (const QByteArray& c : candidates)
        paths.append(normalized(c));

    // Outer paths are shorter than what lies in them: deciding in that order lets the outermost
    // win, and the stable sort keeps the first of equal paths.
    std::vector<int> order(size_t(paths.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return paths[a].size() < paths[b].size(); });

    m_current.clear();
    std::vector<bool> kept(order.size(), false);
    for (int i : order) {
        const QByteArray& p = paths[i];
        // No contains test against m_current is needed: shorter paths were decided first. "/a/b",
        // "/a", "/a/" keeps only index 1.
        if (coveredBy(p, m_taken) || coveredBy(p, m_current) || contains(p, m_taken))
            continue;
        m_current.insert(p);
        kept[size_t(i)] = true;
    }
    m_taken.merge(m_current);
    m_current.clear();

    QList<int> result;
    for (int i = 0; i < int(kept.size()); ++i) {
        if (kept[size_t(i)])
            result.append(i);
    }
    return result;
}
