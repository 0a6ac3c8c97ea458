#pragma once
// The navigation column: three group headings and the ten tool cells.

#include "app/LeftCellViewCtr.h"

#include <QList>
#include <QWidget>

#include <memory>

class QLabel;

class LeftViewCtl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 180;

    explicit LeftViewCtl(QWidget* parent = nullptr);

    void createCellView();
    // Selects exactly the given record, refreshes every cell and shows the record's tool.
    void selectCellView(const std::shared_ptr<CellRecord>& record);
    // Selects the cell at this position without switching the content view.
    void setSelectCellWithID(int id);

    const QList<std::shared_ptr<CellRecord>>& cellObjs() const { return m_cellObjs; }
    int selectedCellID() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* makeHeading(int group, int y);
    void refreshAll();

    QList<std::shared_ptr<CellRecord>> m_cellObjs;
    QLabel* m_cleanupLabel = nullptr;
    QLabel* m_toolLabel = nullptr;
    QLabel* m_privacyLabel = nullptr;
};
