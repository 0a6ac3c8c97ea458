#pragma once
// A list header whose titles sit where their column's values sit: a section without an
// alignment of its own takes the one the model gives the column's first row.

#include <QHeaderView>

class AlignedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit AlignedHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Alignment sectionAlignment(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};
