#include "tools/shredder/ShredWidgets.h"

#include "widgets/AppAppearance.h"

#include <QLabel>
#include <QPushButton>

namespace ShredWidgets {
namespace {

QPushButton* button(const QString& text, const QString& style, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    AppAppearance::setSheet(b, style);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

QPushButton* primaryButton(const QString& text, QWidget* parent)
{
    return button(
        text,
        QStringLiteral(
            "QPushButton { background: {accent-fill}; color: {on-accent}; border: none; border-radius: 4px;"
            " padding: 6px 24px; font-size: 14px; } QPushButton:pressed { background: {accent-pressed}; }"
            " QPushButton:disabled { background: {accent-off}; color: {on-accent-off}; }"),
        parent);
}

QPushButton* secondaryButton(const QString& text, QWidget* parent)
{
    return button(
        text,
        QStringLiteral(
            "QPushButton { background: {surface}; color: {secondary}; border: 1px solid {line};"
            " border-radius: 4px; padding: 5px 18px; } QPushButton:pressed { background: {pressed}; }"
            " QPushButton:disabled { color: {faint}; }"),
        parent);
}

} // namespace ShredWidgets
