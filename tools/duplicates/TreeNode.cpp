/*
 * Keeps the child lists and the weak parent links of a tree in step, and sorts whole subtrees.
 * Insertion sets the link, removal clears it, and the ancestor tests climb it. The public sorts
 * differ only in the comparison they hand to sortWith.
 */
#include "tools/duplicates/TreeNode.h"

#include <algorithm>

TreeNode::TreeNode(std::shared_ptr<TreeNodeData> data) : m_nodeData(std::move(data)) {}

TreeNode::Ptr TreeNode::treeNodeWithData(std::shared_ptr<TreeNodeData> data)
{
    return std::make_shared<TreeNode>(std::move(data));
}

// Sets only the new node's own link: the parent does not list the node until it is inserted there.
TreeNode::Ptr TreeNode::initWithData(std::shared_ptr<TreeNodeData> data, const Ptr& parent,
                                     const QList<Ptr>& children)
{
    Ptr node = treeNodeWithData(std::move(data));
    node->m_nodeParent = parent;
    node->m_nodeChildren = children;
    return node;
}

void TreeNode::insertChild(const Ptr& child, qsizetype index)
{
    if (!child)
        return;
    // An index out of range is clamped: with 3 children, -1 inserts at the front and 9 at the end.
    m_nodeChildren.insert(std::clamp<qsizetype>(index, 0, m_nodeChildren.size()), child);
    // The former parent is not told and still lists the child. The link is empty unless a
    // shared_ptr owns this node.
    child->m_nodeParent = weak_from_this();
}

void TreeNode::removeChild(const Ptr& child)
{
    if (!child || m_nodeChildren.removeAll(child) == 0)
        return;
    // A child since inserted into another tree keeps its link to that tree.
    if (child->nodeParent().get() == this)
        child->m_nodeParent.reset();
}

void TreeNode::removeFromParent()
{
    // The temporary shared_ptr keeps this node alive until removeChild returns, even if the parent
    // held the last reference.
    if (Ptr parent = nodeParent())
        parent->removeChild(shared_from_this());
}

qsizetype TreeNode::indexOfChild(const Ptr& child) const
{
    return m_nodeChildren.indexOf(child);
}

qsizetype TreeNode::indexOfChildIdenticalTo(const TreeNode* child) const
{
    for (qsizetype i = 0; i < m_nodeChildren.size(); ++i)
        if (m_nodeChildren[i].get() == child)
            return i;
    return -1;
}

bool TreeNode::isDescendantOfNode(const TreeNode* node) const
{
    if (this == node)
        return true;
    // Climbs parent links, so for a node listed in two trees only the one it is linked to counts.
    for (Ptr n = nodeParent(); n; n = n->nodeParent())
        if (n.get() == node)
            return true;
    return false;
}

bool TreeNode::isDescendantOfNodeInArray(const QList<Ptr>& nodes) const
{
    return std::any_of(nodes.begin(), nodes.end(),
                       [this](const Ptr& n) { return isDescendantOfNode(n.get()); });
}

void TreeNode::sortWith(Compare compare)
{
    // Stable, so ties keep their earlier order: sorting by name and then by size leaves equal
    // sizes in name order.
    std::stable_sort(m_nodeChildren.begin(), m_nodeChildren.end(), [compare](const Ptr& a, const Ptr& b) {
        if (a == b || !a->nodeData() || !b->nodeData())
            return false;
        return ((*a->nodeData()).*compare)(*b->nodeData()) == TreeNodeData::Ascending;
    });
    for (const Ptr& child : m_nodeChildren)
        child->sortWith(compare);
}

void TreeNode::acendingSortName()
{
    sortWith(&TreeNodeData::compareName);
}
void TreeNode::acendingSortSize()
{
    sortWith(&TreeNodeData::compareSize);
}
void TreeNode::acendingSortDate()
{
    sortWith(&TreeNodeData::compareDate);
}
void TreeNode::decendingSortName()
{
    sortWith(&TreeNodeData::compareNameR);
}
void TreeNode::decendingSortSize()
{
    sortWith(&TreeNodeData::compareSizeR);
}
void TreeNode::decendingSortDate()
{
    sortWith(&TreeNodeData::compareDateR);
}
