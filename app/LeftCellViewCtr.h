#pragma once
// Controller of one navigation cell: icon, title, selection background, and the click.

#include "app/LeftCellView.h"

#include <QObject>
#include <QString>

class QLabel;
class LeftCellViewCtr;
class LeftViewCtl;

// One navigation cell's record; the keys of the record are the member names.
struct CellRecord {
    QString CellName;
    QString CellIcon;
    QString SelectCellIcon;
    int CellID = 0;
    bool CellSelected = false;
    LeftCellViewCtr* CellCtl = nullptr;
};

class LeftCellViewCtr : public QObject, public LeftCellViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    explicit LeftCellViewCtr(QWidget* parent);

    LeftCellView* view() const { return m_view; }
    void setItem(std::shared_ptr<CellRecord> record);
    const std::shared_ptr<CellRecord>& item() const { return m_record; }
    void setDelegate(LeftViewCtl* delegate) { m_delegate = delegate; }
    LeftViewCtl* delegate() const { return m_delegate; }

    // Applies the record's selected state to icon, title colour, font and background.
    void refreshCellView();
    void mouseDown(const std::shared_ptr<CellRecord>& record) override;

    // For tests and the screenshot: what the cell shows now.
    QString shownIcon() const { return m_shownIcon; }
    QLabel* nameLabel() const { return m_nameLabel; }
    bool isBackgroundShown() const;

private:
    std::shared_ptr<CellRecord> m_record;
    LeftViewCtl* m_delegate = nullptr;
    LeftCellView* m_view;
    QLabel* m_background;
    QLabel* m_icon;
    QLabel* m_nameLabel;
    QLabel* m_selLabel; // carries the font of the selected title
    QString m_shownIcon;
};
