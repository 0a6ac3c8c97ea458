/*
 * Lays out the navigation cells from ModuleTable and keeps their records, whose CellSelected flags
 * are the one place the selection lives. A click arrives in selectCellView, which updates the
 * flags, redraws the cells and switches the tool. AppDelegate uses setSelectCellWithID instead and
 * calls ViewMan itself.
 */
#include "app/LeftViewCtl.h"

#include "app/ModuleTable.h"
#include "app/ViewMan.h"

#include "widgets/AppAppearance.h"

#include <QLabel>
#include <QPainter>

namespace {
constexpr int kHeadingHeight = 22;
constexpr int kFirstGap = 5; // heading to its first cell
constexpr int kCellGap = 2;  // cell to cell
constexpr int kGroupGap = 14;
constexpr int kTop = 14;
} // namespace

LeftViewCtl::LeftViewCtl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LeftViewCtl"));
    setFixedWidth(kWidth);
    m_cellObjs.reserve(ModuleTable::kCount);
    createCellView();
}

QLabel* LeftViewCtl::makeHeading(int group, int y)
{
    auto* label = new QLabel(ModuleTable::groupTitle(group), this);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    AppAppearance::setSheet(label, QStringLiteral("color: {quiet};"));
    label->setGeometry(24, y, kWidth - 24, kHeadingHeight);
    return label;
}

// Positions are computed by hand. The first heading is at 14 and its cells at 41, 79, 117 and 155;
// the second heading follows at 205 with its first cell at 232. After the last cell y is 499,
// which becomes the minimum height.
void LeftViewCtl::createCellView()
{
    const auto& modules = ModuleTable::modules();
    int y = kTop;
    int group = -1;
    for (int i = 0; i < ModuleTable::kCount; ++i) {
        const ModuleInfo& info = modules.at(i);
        // A heading is made whenever the group changes, so the table must keep the rows of a group
        // together.
        if (info.group != group) {
            // The previous cell already added kCellGap; taking it off makes the space between
            // groups exactly 14.
            if (group >= 0)
                y += kGroupGap - kCellGap;
            group = info.group;
            QLabel* heading = makeHeading(group, y);
            (group == 0 ? m_cleanupLabel : group == 1 ? m_toolLabel : m_privacyLabel) = heading;
            y += kHeadingHeight + kFirstGap;
        }
        auto record = std::make_shared<CellRecord>();
        record->CellName = info.cellName;
        record->CellIcon = info.cellIcon;
        record->SelectCellIcon = info.selectCellIcon;
        record->CellID = i;
        record->CellSelected = (i == 0);

        auto* ctl = new LeftCellViewCtr(this);
        ctl->setItem(record);
        ctl->setDelegate(this);
        ctl->view()->setGeometry(0, y, kWidth, LeftCellViewCtr::kHeight);
        ctl->refreshCellView();
        // A raw pointer back to the controller: the controller holds the record by shared_ptr, so
        // a shared pointer here would form a cycle. The controller lives as long as this column,
        // its parent.
        record->CellCtl = ctl;
        m_cellObjs.append(record);
        y += LeftCellViewCtr::kHeight + kCellGap;
    }
    setMinimumHeight(y);
}

void LeftViewCtl::refreshAll()
{
    for (const auto& record : std::as_const(m_cellObjs))
        record->CellCtl->refreshCellView();
}

void LeftViewCtl::selectCellView(const std::shared_ptr<CellRecord>& record)
{
    // Compares pointers, so the argument has to be one of the records in m_cellObjs; another
    // object with equal contents would clear the selection.
    for (const auto& r : std::as_const(m_cellObjs))
        r->CellSelected = (r == record);
    refreshAll();
    ViewMan::returnViewMan()->showView(record->CellID);
}

void LeftViewCtl::setSelectCellWithID(int id)
{
    // Position and CellID agree because createCellView appends in id order. An id without a cell,
    // such as -1, leaves nothing selected, and selectedCellID then returns -1.
    for (qsizetype i = 0; i < m_cellObjs.size(); ++i)
        m_cellObjs[i]->CellSelected = (i == id);
    refreshAll();
}

int LeftViewCtl::selectedCellID() const
{
    for (const auto& r : m_cellObjs) {
        if (r->CellSelected)
            return r->CellID;
    }
    return -1;
}

void LeftViewCtl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppAppearance::color(AppAppearance::Tone::Sidebar));
    p.setPen(AppAppearance::color(AppAppearance::Tone::SidebarLine));
    // The separator occupies the last pixel column, x = 179.
    p.drawLine(width() - 1, 0, width() - 1, height());
}
