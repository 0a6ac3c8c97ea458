/*
 * Builds leaf and group payloads and orders them by name, size or date. Each reversed comparison
 * swaps its operands and calls the forward one, so a tie stays a tie and a change to a forward
 * rule carries over to its reverse.
 */
#include "tools/duplicates/SimpleNodeData.h"

namespace {

template <typename T> TreeNodeData::Order order(const T& a, const T& b)
{
    return a < b ? TreeNodeData::Ascending : b < a ? TreeNodeData::Descending : TreeNodeData::Same;
}

// An invalid date counts as 0 ms since the epoch, so it ties with 1970-01-01 UTC and sorts after
// earlier dates.
TreeNodeData::Order orderDates(const QDateTime& a, const QDateTime& b)
{
    return order(a.isValid() ? a.toMSecsSinceEpoch() : 0, b.isValid() ? b.toMSecsSinceEpoch() : 0);
}

// The cast is unchecked, so both nodes being compared must carry a SimpleNodeData.
const SimpleNodeData& as(const TreeNodeData& d)
{
    return static_cast<const SimpleNodeData&>(d);
}

} // namespace

SimpleNodeData::SimpleNodeData(const QString& nodeName, bool leaf)
    : name(nodeName), isLeaf(leaf), isExpandable(!leaf)
{
}

std::shared_ptr<SimpleNodeData> SimpleNodeData::leafDataWithName(const QString& name)
{
    return std::make_shared<SimpleNodeData>(name, true);
}

std::shared_ptr<SimpleNodeData> SimpleNodeData::groupDataWithName(const QString& name)
{
    return std::make_shared<SimpleNodeData>(name, false);
}

TreeNodeData::Order SimpleNodeData::compareName(const TreeNodeData& other) const
{
    // Compares by code unit, so "Z" (0x5A) comes before "a" (0x61).
    const int c = name.compare(as(other).name, Qt::CaseSensitive);
    return c < 0 ? Ascending : c > 0 ? Descending : Same;
}

TreeNodeData::Order SimpleNodeData::compareSize(const TreeNodeData& other) const
{
    return order(fileSize, as(other).fileSize);
}

TreeNodeData::Order SimpleNodeData::compareDate(const TreeNodeData& other) const
{
    return orderDates(ModificationDate, as(other).ModificationDate);
}

TreeNodeData::Order SimpleNodeData::compareNameR(const TreeNodeData& other) const
{
    return as(other).compareName(*this);
}

TreeNodeData::Order SimpleNodeData::compareSizeR(const TreeNodeData& other) const
{
    return as(other).compareSize(*this);
}

TreeNodeData::Order SimpleNodeData::compareDateR(const TreeNodeData& other) const
{
    return as(other).compareDate(*this);
}
