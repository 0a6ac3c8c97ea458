#pragma once
// The outline's view of a size tree (RootNodeArr): one row per node, in the tree's order, with the
// columns "CheckBox", "Name", "Size", "Path", "OpenFinder" and "Pareview". Bundles (".app",
// ".framework") are single rows. A thin layer: it reads the tree and follows the Controller's
// change signals (each batch of scan changes is one layout change, a removal a row removal), so
// views repaint once per batch and never per entry. UI thread only.

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include "base/TreeSize.h"

#include <functional>

class Controller;
class FileNode;
class RootNodeArr;

class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { CheckBox, Name, Size, Path, OpenFinder, Pareview, ColumnCount };
    static QString columnIdentifier(int column);

    FileTreeModel(Controller* controller, RootNodeArr* tree, QObject* parent = nullptr);

    FileNode* node(const QModelIndex& index) const;
    QModelIndex indexOf(FileNode* node, int column = 0) const;
    static bool isBundle(const FileNode* node);
    bool isProtected(const FileNode* node) const;

    // Runs change (which replaces or empties the tree) inside a model reset.
    void resetTree(const std::function<void()>& change = {});
    // Repaints every row (check marks changed) and re-reads the layout.
    void refresh();
    // Shows and orders the tree by measure; rows keep their expansion and selection.
    void setMeasure(SizeMeasure measure);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void beginTreeChange();
    void endTreeChange();
    void beginNodeRemoval(FileNode* node);
    FileNode* holder(const QModelIndex& parent) const;

    RootNodeArr* m_tree;
    QModelIndexList m_changing;
    mutable QHash<const FileNode*, bool> m_protected; // cleared on every refresh
    QIcon m_checkIcons[3]; // by state: unchecked, checked, partly checked
    QIcon m_openIcon;
    QIcon m_previewIcon;
    QIcon m_folderIcon;
};
