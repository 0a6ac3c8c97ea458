#pragma once
// The payload base of a result-tree node and its six orderings. The base knows nothing to
// compare: the forward comparisons answer "ascending", the reversed ones "descending".

class TreeNodeData {
public:
    enum Order { Ascending = -1, Same = 0, Descending = 1 };

    virtual ~TreeNodeData() = default;

    virtual Order compareName(const TreeNodeData&) const { return Ascending; }
    virtual Order compareSize(const TreeNodeData&) const { return Ascending; }
    virtual Order compareDate(const TreeNodeData&) const { return Ascending; }
    virtual Order compareNameR(const TreeNodeData&) const { return Descending; }
    virtual Order compareSizeR(const TreeNodeData&) const { return Descending; }
    virtual Order compareDateR(const TreeNodeData&) const { return Descending; }
};
