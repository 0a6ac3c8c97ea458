/*
 * Builds the shredder's push buttons from one base with a hand cursor and differs only in how each
 * look is applied.
 */
#include "tools/shredder/ShredWidgets.h"

#include "widgets/AppAppearance.h"
#include "widgets/AppStyle.h"

#include <QLabel>
#include <QPushButton>

namespace ShredWidgets {
namespace {

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

QPushButton* primaryButton(const QString& text, QWidget* parent)
{
    QPushButton* b = button(text, parent);
    // Names in braces such as {accent-fill} are no style sheet syntax of Qt, so this text has to
    // go through AppAppearance::setSheet() and would not work in a plain setStyleSheet().
    AppAppearance::setSheet(
        b,
        QStringLiteral(
            "QPushButton { background: {accent-fill}; color: {on-accent}; border: none; border-radius: 4px;"
            " padding: 6px 24px; font-size: 14px; } QPushButton:pressed { background: {accent-pressed}; }"
            " QPushButton:disabled { background: {accent-off}; color: {on-accent-off}; }"));
    return b;
}

QPushButton* secondaryButton(const QString& text, QWidget* parent)
{
    QPushButton* b = button(text, parent);
    AppStyle::setButtonLook(b, ButtonLook::OutlineSmall);
    return b;
}

} // namespace ShredWidgets
