/*
 * Lines up each header title with its column's values by working out the alignment while a section
 * is being styled; nothing is stored, so the answer follows the model as it stands.
 */
#include "widgets/AlignedHeader.h"

#include <QStyleOptionHeader>

AlignedHeader::AlignedHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

Qt::Alignment AlignedHeader::sectionAlignment(int logicalIndex) const
{
    QAbstractItemModel* m = model();
    if (!m)
        return defaultAlignment();
    const QVariant own = m->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    if (own.isValid())
        return Qt::Alignment(own.toInt());
    // The row count is tested first, so an empty model is not asked for a cell in row 0 and its
    // titles take the default alignment.
    if (orientation() == Qt::Horizontal && m->rowCount(rootIndex()) > 0) {
        const QVariant cell = m->data(m->index(0, logicalIndex, rootIndex()), Qt::TextAlignmentRole);
        if (cell.isValid()) {
            // The horizontal part follows the values; the header keeps its vertical centring.
            const Qt::Alignment h = Qt::Alignment(cell.toInt()) & Qt::AlignHorizontal_Mask;
            return h | Qt::AlignVCenter;
        }
    }
    return defaultAlignment();
}

void AlignedHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    // The base fills in an alignment too, so ours has to come after it.
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->textAlignment = sectionAlignment(logicalIndex);
}
