#pragma once
// A node of the duplicate result tree: a payload and ordered children. Children are shared, so a
// group can stay listed in the all-groups tree while a category tree is its parent; the parent
// link is not owning and names the tree the node was last inserted into. UI thread only.

#include "tools/duplicates/TreeNodeData.h"

#include <QList>

#include <memory>

class TreeNode : public std::enable_shared_from_this<TreeNode> {
public:
    using Ptr = std::shared_ptr<TreeNode>;

    explicit TreeNode(std::shared_ptr<TreeNodeData> data = nullptr);
    virtual ~TreeNode() = default;

    static Ptr treeNodeWithData(std::shared_ptr<TreeNodeData> data);
    // Takes a copy of children; their parent links are left as they are.
    static Ptr initWithData(std::shared_ptr<TreeNodeData> data, const Ptr& parent,
                            const QList<Ptr>& children);

    TreeNodeData* nodeData() const { return m_nodeData.get(); }
    void setNodeData(std::shared_ptr<TreeNodeData> data) { m_nodeData = std::move(data); }
    Ptr nodeParent() const { return m_nodeParent.lock(); }
    void setNodeParent(const Ptr& parent) { m_nodeParent = parent; }

    void insertChild(const Ptr& child, qsizetype index);
    void appendChild(const Ptr& child) { insertChild(child, m_nodeChildren.size()); }
    // Removes every occurrence and clears the child's parent link; a stranger is left alone.
    void removeChild(const Ptr& child);
    void removeFromParent();
    qsizetype indexOfChild(const Ptr& child) const;
    qsizetype indexOfChildIdenticalTo(const TreeNode* child) const;
    qsizetype numberOfChildren() const { return m_nodeChildren.size(); }
    QList<Ptr> children() const { return m_nodeChildren; }
    Ptr firstChild() const { return m_nodeChildren.value(0); }
    Ptr lastChild() const { return m_nodeChildren.isEmpty() ? nullptr : m_nodeChildren.last(); }
    Ptr childAtIndex(qsizetype index) const { return m_nodeChildren.value(index); }
    // True when node is this node or one of its ancestors.
    bool isDescendantOfNode(const TreeNode* node) const;
    bool isDescendantOfNodeInArray(const QList<Ptr>& nodes) const;

    // Each orders this node's children, then every child's, so a whole subtree is ordered.
    void acendingSortName();
    void acendingSortSize();
    void acendingSortDate();
    void decendingSortName();
    void decendingSortSize();
    void decendingSortDate();

private:
    using Compare = TreeNodeData::Order (TreeNodeData::*)(const TreeNodeData&) const;
    void sortWith(Compare compare);

    std::weak_ptr<TreeNode> m_nodeParent;
    std::shared_ptr<TreeNodeData> m_nodeData;
    QList<Ptr> m_nodeChildren;
};
