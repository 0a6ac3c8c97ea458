/*
 * Owns the root node of a size tree and answers the list calls from its children; there is a root
 * from construction on, so no method has to test for null.
 */
#include "tools/largefiles/RootNodeArr.h"

#include "tools/largefiles/FileNode.h"

RootNodeArr::RootNodeArr() : m_root(FileNode::createRoot(QByteArray())) {}

RootNodeArr::~RootNodeArr() { FileNode::destroy(m_root); }

void RootNodeArr::reset(const QByteArray& rootPath)
{
    FileNode::destroy(m_root);
    m_root = FileNode::createRoot(rootPath);
    // The measure outlives the old root and is applied again.
    m_root->orderBy(m_measure);
}

void RootNodeArr::setMeasure(SizeMeasure measure)
{
    m_measure = measure;
    m_root->orderBy(measure);
}

int RootNodeArr::count() const { return m_root->childCount(); }

FileNode* RootNodeArr::at(int row) const { return m_root->child(row); }

QByteArray RootNodeArr::rootPath() const { return m_root->nameBytes(); }
