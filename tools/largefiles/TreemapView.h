#pragma once
// The size map of the large-file finder: the live tree drawn as nested rectangles, coloured by file
// type. It reads the same tree as the outline and follows the outline's model, so it grows with the
// scan without a walk of its own; the layout is redone at most once per frame. A click selects the
// item (itemClicked), a double-click on a folder shows that folder, hovering tells path and size.
// UI thread only.
//
// Cells point into the tree only between a layout and the next change of the model: every change
// marks the layout stale, and nothing reads a cell of a stale layout.

#include "tools/largefiles/TreemapLayout.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class FileNode;
class FileTreeModel;
class RootNodeArr;

class TreemapView : public QWidget {
    Q_OBJECT
public:
    TreemapView(FileTreeModel* model, RootNodeArr* tree, QWidget* parent = nullptr);

    // The folder shown (the chosen folder when none or when it went away); null without a tree.
    const FileNode* shownFolder() const;
    void showFolder(const FileNode* folder);
    // Shows the folder containing the one shown; false at the top.
    bool showParentFolder();
    // The highlighted item (the outline's current row), or null.
    void setSelectedNode(const FileNode* node);

    // The current layout (redone first when the tree changed).
    const QList<Treemap::Cell>& cells();
    static QColor colourOf(Treemap::FileKind kind);

signals:
    void itemClicked(const FileNode* node);
    void shownFolderChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void treeChanged();
    void treeReset();
    const FileNode* resolve(const QList<QByteArray>& components) const;
    static QList<QByteArray> componentsOf(const FileNode* node);
    int cellIndexAt(const QPointF& point);

    FileTreeModel* m_model;
    RootNodeArr* m_tree;
    // Places are kept as names below the chosen folder, never as pointers: nodes go away on removal.
    QList<QByteArray> m_folder;
    QList<QByteArray> m_selected;
    bool m_hasSelection = false;
    QList<Treemap::Cell> m_cells;
    bool m_stale = true;
    int m_hovered = -1;
    QTimer m_frame; // coalesces the scan's changes into one repaint per frame
};
