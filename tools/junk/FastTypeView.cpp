/*
 * Lays out and paints one fixed-height row with hand-set coordinates instead of a layout. The
 * constructor places the parts whose position never changes; resizeEvent places the two that hang
 * on the right edge, and placeDetailButton follows the width of the title. Check state comes in as
 * an image name through setCheckImage, and clicks go out only as delegate calls carrying m_tag.
 */
#include "tools/junk/FastTypeView.h"

#include "common/CommUti.h"
#include "widgets/AppAppearance.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageButton.h"
#include "widgets/ImageView.h"
#include "widgets/LoadingView.h"
#include "widgets/SelectAllButton.h"

#include <QLabel>
#include <QPainter>

namespace {

QLabel* makeLabel(QWidget* parent, int pixelSize, const QString& fontName, AppAppearance::Tone tone)
{
    auto* label = new QLabel(parent);
    label->setFont(pixelFont(fontName, pixelSize));
    AppAppearance::setTextTone(label, tone);
    return label;
}

} // namespace

// The child widgets are owned by this row through Qt's parent link, while the delegate is only
// borrowed: it must outlive the row or be null, in which case clicks do nothing.
FastTypeView::FastTypeView(FastTypeViewDelegate* delegate, int tag, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_tag(tag)
{
    setFixedHeight(kHeight);
    checkBox = new SelectAllButton(this);
    // Centres the 16-pixel box in the row: (72 - 16) / 2 = 28. The 44-pixel icon below gets 14 in
    // the same way.
    checkBox->move(24, (kHeight - 16) / 2);
    iconImageView = new ImageView(QString(), this);
    iconImageView->setGeometry(56, (kHeight - 44) / 2, 44, 44);
    titleLabel = makeLabel(this, 15, CommUti::getRegularFontName(), AppAppearance::Tone::Text);
    titleLabel->move(116, 15);
    subTitleLabel = makeLabel(this, 12, CommUti::getLightFontName(), AppAppearance::Tone::Quiet);
    subTitleLabel->move(116, 40);
    sizeLabel = makeLabel(this, 15, CommUti::getRegularFontName(), AppAppearance::Tone::Text);
    sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detailButton = new ImageButton(QStringLiteral("btn_detail"), QSize(16, 16), this);
    detailButton->setToolTip(QStringLiteral("查看详情"));
    loadingView = new LoadingView(this);
    loadingView->hide();

    QObject::connect(checkBox, &QAbstractButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->checkBoxButtonAction(m_tag);
    });
    QObject::connect(detailButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate)
            m_delegate->detailButtonAction(m_tag);
    });
}

void FastTypeView::setCategory(const QString& icon, const QString& title, const QString& subTitle,
                               const QString& size)
{
    iconImageView->setImageName(icon);
    titleLabel->setText(title);
    // No layout manages these labels, so each must be resized to its new text by hand, or a longer
    // text would be cut at the old width.
    titleLabel->adjustSize();
    subTitleLabel->setText(subTitle);
    subTitleLabel->adjustSize();
    setSizeText(size);
    // Must come after the title is set and resized, because the button's place is computed from
    // the title's text and height.
    placeDetailButton();
}

void FastTypeView::setSizeText(const QString& size)
{
    sizeLabel->setText(size);
}

void FastTypeView::setCheckImage(const QString& imageName)
{
    // The disabled name carries no tri-state value, so the method returns before setState. A later
    // call with another name makes the box usable again and sets its state.
    if (imageName == TriStateSelection::disabledImageName()) {
        checkBox->setUnusable(true);
        return;
    }
    checkBox->setUnusable(false);
    // Names other than those for All and Some, unknown ones included, end as None.
    checkBox->setState(imageName == TriStateSelection::imageName(TriStateSelection::State::All)
                           ? TriStateSelection::State::All
                       : imageName == TriStateSelection::imageName(TriStateSelection::State::Some)
                           ? TriStateSelection::State::Some
                           : TriStateSelection::State::None);
}

void FastTypeView::setDetailButtonShown(bool shown)
{
    detailButton->setVisible(shown);
    if (shown)
        placeDetailButton();
}

void FastTypeView::placeDetailButton()
{
    // Just right of the title text.
    const int x = titleLabel->x() + titleLabel->fontMetrics().horizontalAdvance(titleLabel->text()) + 8;
    detailButton->move(x, titleLabel->y() + (titleLabel->height() - detailButton->height()) / 2);
}

void FastTypeView::resizeEvent(QResizeEvent*)
{
    // Right-aligned text ends 64 pixels from the row's edge: in a 600-pixel row the label spans
    // 336 to 536, and the busy indicator starts at 552.
    sizeLabel->setGeometry(width() - 200 - 64, 0, 200, kHeight);
    loadingView->move(width() - 48, (kHeight - loadingView->height()) / 2);
}

void FastTypeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(AppAppearance::color(AppAppearance::Tone::Line));
    p.drawLine(24, height() - 1, width() - 24, height() - 1);
}
