#pragma once
// The outline of the duplicate results: the groups of one tree root as top-level rows, their
// copies as child rows. Columns "Checkbox", "NameColumn", "allSelectNum", "FileSize",
// "ModifyDate". The nodes belong to the results screen; the model only shows them. UI thread only.

#include "tools/duplicates/SimpleTreeNode.h"

#include <QAbstractItemModel>
#include <QHash>

class DuplicateOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Checkbox, NameColumn, AllSelectNum, FileSize, ModifyDate, ColumnCount };
    static const char* columnIdentifier(int column);

    explicit DuplicateOutlineModel(QObject* parent = nullptr);

    // Shows the groups of root (none for null).
    void setRoot(TreeNode::Ptr root);
    TreeNode::Ptr root() const { return m_root; }
    TreeNode* nodeAt(const QModelIndex& index) const;
    QModelIndex indexOf(const TreeNode* node, int column = 0) const;

    // Removal of shown nodes, with the row signals.
    void removeLeaf(const TreeNode::Ptr& leaf);
    void removeGroup(const TreeNode::Ptr& group);
    // Check marks, counters or sizes changed somewhere.
    void refreshAll();
    // The size the "FileSize" column shows: data size (the default) or disk space freed.
    void setMeasure(SizeMeasure measure);
    SizeMeasure measure() const { return m_measure; }
    // Sorting: rows keep their nodes, only their order changes.
    void aboutToReorder();
    void reordered();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QIcon iconFor(const SimpleNodeData& data) const;
    // Row of a group among the root's children, -1 for anything else (cached: views ask often).
    qsizetype groupRow(const TreeNode* node) const;

    mutable QHash<const TreeNode*, qsizetype> m_groupRows;
    mutable bool m_rowsValid = false;

    TreeNode::Ptr m_root;
    SizeMeasure m_measure = SizeMeasure::Logical;
};
