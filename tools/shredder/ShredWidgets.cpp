#include "tools/shredder/ShredWidgets.h"

#include <QLabel>
#include <QPushButton>

namespace ShredWidgets {
namespace {

QPushButton* button(const QString& text, const QString& style, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(style);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

QLabel* label(const QString& text, int pixelSize, const QString& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return l;
}

QPushButton* primaryButton(const QString& text, QWidget* parent)
{
    return button(
        text,
        QStringLiteral("QPushButton { background: #4EBB47; color: white; border: none; border-radius: 4px;"
                       " padding: 6px 24px; font-size: 14px; } QPushButton:pressed { background: #3FA039; }"
                       " QPushButton:disabled { background: #BFE3BC; }"),
        parent);
}

QPushButton* secondaryButton(const QString& text, QWidget* parent)
{
    return button(text,
                  QStringLiteral(
                      "QPushButton { background: white; color: #666666; border: 1px solid #CCCCCC;"
                      " border-radius: 4px; padding: 5px 18px; } QPushButton:pressed { background: #F0F0F0; }"
                      " QPushButton:disabled { color: #BBBBBB; }"),
                  parent);
}

} // namespace ShredWidgets
