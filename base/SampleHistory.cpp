/*
 * Keeps the latest readings in a ring and puts them back in time order when they are read.
 */
#include "base/SampleHistory.h"

#include <algorithm>

// At least one slot, since append takes a remainder by the capacity.
SampleHistory::SampleHistory(int capacity) : m_ring(std::max(1, capacity), 0.0f) {}

void SampleHistory::append(float percent)
{
    m_ring[m_next] = std::clamp(percent, 0.0f, 100.0f);
    m_next = (m_next + 1) % capacity();
    m_count = std::min(m_count + 1, capacity());
}

QList<float> SampleHistory::values() const
{
    QList<float> out;
    out.reserve(m_count);
    // Adding the capacity keeps the dividend from going negative: with capacity 5, m_next 2 and 4
    // readings, first is 3.
    const int first = (m_next - m_count + capacity()) % capacity();
    for (int i = 0; i < m_count; ++i)
        out.append(m_ring[(first + i) % capacity()]);
    return out;
}
