/*
 * Makes the app's buttons through one helper that sets cursor, look and font, after which each
 * maker adds its own size and icon. The parent owns the button; without one, the caller does.
 */
#include "widgets/AppButtons.h"

#include "widgets/AppStyle.h"
#include "widgets/ImageLib.h"

#include <QPushButton>

namespace AppButtons {
namespace {

QPushButton* make(const QString& text, ButtonLook look, int pixelSize, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    AppStyle::setButtonLook(b, look);
    QFont f = b->font();
    // Pixels rather than points, to suit the fixed pixel heights below.
    f.setPixelSize(pixelSize);
    b->setFont(f);
    return b;
}

} // namespace

QPushButton* primary(const QString& text, QWidget* parent)
{
    QPushButton* b = make(text, ButtonLook::Primary, 15, parent);
    b->setMinimumSize(kPrimarySize);
    // With the minimum also 40 the height is fixed, while a long title can still widen the button
    // beyond 140.
    b->setMaximumHeight(kPrimarySize.height());
    return b;
}

QPushButton* secondary(const QString& text, QWidget* parent)
{
    QPushButton* b = make(text, ButtonLook::Secondary, 13, parent);
    b->setFixedHeight(30);
    return b;
}

QPushButton* back(QWidget* parent)
{
    QPushButton* b = make(QStringLiteral("返回"), ButtonLook::Back, 13, parent);
    b->setObjectName(QStringLiteral("backButton"));
    b->setIcon(ImageLib::icon(QStringLiteral("btn_back")));
    b->setIconSize({18, 18});
    b->setFixedHeight(30);
    return b;
}

} // namespace AppButtons
