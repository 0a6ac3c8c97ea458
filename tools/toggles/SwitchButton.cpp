/*
 * Paints a switch from the picture named by its state, so one string serves as both state and
 * artwork name.
 */
#include "tools/toggles/SwitchButton.h"

#include "widgets/ImageLib.h"

#include <QPainter>

const QString SwitchButton::kActive = QStringLiteral("Active");
const QString SwitchButton::kDisabled = QStringLiteral("Disabled");

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent), m_image(kDisabled)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SwitchButton::setImage(const QString& image)
{
    if (m_image == image)
        return;
    m_image = image;
    update();
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The "Disabled" picture means off; a switch that cannot be used is dimmed as well.
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.drawPixmap(rect(), ImageLib::pixmap(m_image, size(), devicePixelRatioF()));
}
