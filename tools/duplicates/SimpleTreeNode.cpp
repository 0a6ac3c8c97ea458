/*
 * Turns a nested dictionary into a tree by mutual recursion: treeFromDictionary makes a group node
 * and initFromDictionary fills it, calling back for each sub-dictionary.
 */
#include "tools/duplicates/SimpleTreeNode.h"

#include <QVariantList>

std::shared_ptr<SimpleTreeNode> SimpleTreeNode::treeFromDictionary(const QVariantMap& dictionary)
{
    auto node = make(SimpleNodeData::groupDataWithName(dictionary.value(QStringLiteral("Group")).toString()));
    node->initFromDictionary(dictionary);
    return node;
}

void SimpleTreeNode::initFromDictionary(const QVariantMap& dictionary)
{
    // A node without a payload gets no name, but its entries are still added.
    if (SimpleNodeData* data = simpleData(this))
        data->name = dictionary.value(QStringLiteral("Group")).toString();
    const QVariantList entries = dictionary.value(QStringLiteral("Entries")).toList();
    // Entries are appended after children already present, so a second call adds to the node
    // instead of replacing its content.
    for (const QVariant& entry : entries) {
        if (entry.typeId() == QMetaType::QVariantMap)
            appendChild(treeFromDictionary(entry.toMap()));
        else
            appendChild(make(SimpleNodeData::leafDataWithName(entry.toString())));
    }
}
