#pragma once
// One navigation cell's view. It draws nothing itself; a press hands its record to the delegate.

#include <QWidget>

#include <memory>

struct CellRecord;

class LeftCellViewDelegate {
public:
    virtual ~LeftCellViewDelegate() = default;
    virtual void mouseDown(const std::shared_ptr<CellRecord>& record) = 0;
};

class LeftCellView : public QWidget {
    Q_OBJECT
public:
    explicit LeftCellView(QWidget* parent = nullptr);
    void setItem(std::shared_ptr<CellRecord> record) { m_record = std::move(record); }
    void setDelegate(LeftCellViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<CellRecord> m_record;
    LeftCellViewDelegate* m_delegate = nullptr;
};
