#pragma once
// A result-tree node whose payload is a SimpleNodeData, and whole trees built from a dictionary:
// "Group" names a group, "Entries" lists its sub-groups (dictionaries) and leaves (names).

#include "tools/duplicates/SimpleNodeData.h"
#include "tools/duplicates/TreeNode.h"

#include <QVariantMap>

class SimpleTreeNode : public TreeNode {
public:
    using TreeNode::TreeNode;

    static std::shared_ptr<SimpleTreeNode> make(std::shared_ptr<SimpleNodeData> data)
    {
        return std::make_shared<SimpleTreeNode>(std::move(data));
    }
    static std::shared_ptr<SimpleTreeNode> treeFromDictionary(const QVariantMap& dictionary);
    // Fills this (group) node from a dictionary.
    void initFromDictionary(const QVariantMap& dictionary);
};

// The payload of any node of the result tree (null for a node without one).
inline SimpleNodeData* simpleData(const TreeNode* node)
{
    return node ? static_cast<SimpleNodeData*>(node->nodeData()) : nullptr;
}
inline SimpleNodeData* simpleData(const TreeNode::Ptr& node)
{
    return simpleData(node.get());
}
