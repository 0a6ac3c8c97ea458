#pragma once
// The last readings of one measure (a percentage), oldest first, for the small live graphs. A
// fixed ring: appending past the capacity drops the oldest. Fed by the samples already taken, so a
// graph costs no sampling of its own. One thread (the owner's).

#include <QList>

class SampleHistory {
public:
    // 150 samples: five minutes at one sample every 2 s.
    explicit SampleHistory(int capacity = 150);

    void append(float percent);
    // The readings, oldest first.
    QList<float> values() const;
    int size() const { return m_count; }
    int capacity() const { return int(m_ring.size()); }
    void clear() { m_count = 0; }

private:
    QList<float> m_ring;
    int m_next = 0; // where the next reading goes
    int m_count = 0;
};
