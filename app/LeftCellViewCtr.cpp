/*
 * Draws one navigation cell from a record it shares with its view and with LeftViewCtl. A press
 * comes back from the view to mouseDown, which asks ViewMan for permission and passes the record
 * on. The cell does not select itself: LeftViewCtl changes CellSelected on the records and then
 * calls refreshCellView on every cell.
 */
#include "app/LeftCellViewCtr.h"

#include "app/LeftViewCtl.h"
#include "app/ViewMan.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"

#include <QLabel>

namespace {
constexpr int kIconSize = 20;
} // namespace

// The background label is created first because siblings stack in creation order; icon and title
// then lie above it.
LeftCellViewCtr::LeftCellViewCtr(QWidget* parent)
    : QObject(parent), m_view(new LeftCellView(parent)), m_background(new QLabel(m_view)),
      m_icon(new QLabel(m_view)), m_nameLabel(new QLabel(m_view)), m_selLabel(new QLabel(m_view))
{
    m_view->setFixedHeight(kHeight);
    m_background->hide();
    m_background->setScaledContents(true);
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_selLabel->hide();
    QFont selected = m_selLabel->font();
    selected.setWeight(QFont::DemiBold);
    m_selLabel->setFont(selected);
}

// The record must not be null, since its name is read at once. Nothing is redrawn for the
// selection until refreshCellView runs.
void LeftCellViewCtr::setItem(std::shared_ptr<CellRecord> record)
{
    m_record = std::move(record);
    m_view->setItem(m_record);
    m_view->setDelegate(this);
    m_nameLabel->setText(m_record->CellName);
}

bool LeftCellViewCtr::isBackgroundShown() const
{
    // isVisible() would be false as long as the window is not shown; isHidden() reflects just this
    // label's own state.
    return !m_background->isHidden();
}

void LeftCellViewCtr::refreshCellView()
{
    if (!m_record)
        return;
    const int w = qMax(m_view->width(), 160);
    const qreal dpr = m_view->devicePixelRatioF();
    m_background->setGeometry(8, 0, w - 16, kHeight);
    m_icon->setGeometry(28, (kHeight - kIconSize) / 2, kIconSize, kIconSize);
    // Title starts after the icon and a gap of 12: 28 + 20 + 12 = 60. In a cell 180 wide that
    // leaves 120 pixels.
    m_nameLabel->setGeometry(28 + kIconSize + 12, 0, w - 28 - kIconSize - 12, kHeight);

    const bool selected = m_record->CellSelected;
    m_shownIcon = selected ? m_record->SelectCellIcon : m_record->CellIcon;
    m_icon->setPixmap(ImageLib::pixmap(m_shownIcon, {kIconSize, kIconSize}, dpr));

    QFont font = selected ? m_selLabel->font() : m_view->font();
    font.setPixelSize(14); // a point of the Mac design is one logical pixel
    m_nameLabel->setFont(font);
    AppAppearance::setTextTone(m_nameLabel,
                               selected ? AppAppearance::Tone::AccentText : AppAppearance::Tone::Secondary);

    if (selected) {
        // Uses the size set by setGeometry above, so the geometry has to come first.
        m_background->setPixmap(
            ImageLib::pixmap(QStringLiteral("cell_selected_bg"), m_background->size(), dpr));
        m_background->show();
    } else {
        m_background->hide();
    }
    m_view->update();
}

void LeftCellViewCtr::mouseDown(const std::shared_ptr<CellRecord>& record)
{
    if (!ViewMan::returnViewMan()->checkCanClick(record->CellID))
        return; // some tool is busy
    if (m_delegate)
        m_delegate->selectCellView(record);
}
