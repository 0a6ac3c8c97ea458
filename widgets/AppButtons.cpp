#include "widgets/AppButtons.h"

#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"

#include <QPushButton>

namespace AppButtons {
namespace {

QPushButton* make(const QString& text, const QString& style, int pixelSize, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    AppAppearance::setSheet(b, style);
    QFont f = b->font();
    f.setPixelSize(pixelSize);
    b->setFont(f);
    return b;
}

} // namespace

QPushButton* primary(const QString& text, QWidget* parent)
{
    QPushButton* b = make(
        text,
        QStringLiteral(
            "QPushButton { background: {accent-fill}; color: {on-accent}; border: 2px solid {accent-fill};"
            " border-radius: 6px; padding: 0 18px; }"
            "QPushButton:hover { background: {accent-hover}; border-color: {accent-hover}; }"
            "QPushButton:pressed { background: {accent-pressed}; border-color: {accent-pressed}; }"
            "QPushButton:focus { border-color: {focus}; }"
            "QPushButton:disabled { background: {accent-off}; border-color: {accent-off}; color: "
            "{on-accent-off}; }"),
        15, parent);
    b->setMinimumSize(kPrimarySize);
    b->setMaximumHeight(kPrimarySize.height());
    return b;
}

QPushButton* secondary(const QString& text, QWidget* parent)
{
    QPushButton* b =
        make(text,
             QStringLiteral("QPushButton { background: palette(base); color: palette(text);"
                            " border: 1px solid palette(mid); border-radius: 4px; padding: 0 14px; }"
                            "QPushButton:hover { border-color: {accent}; color: {accent-text}; }"
                            "QPushButton:focus { border: 2px solid {focus}; }"
                            "QPushButton:disabled { color: {faint}; }"),
             13, parent);
    b->setFixedHeight(30);
    return b;
}

QPushButton* back(QWidget* parent)
{
    QPushButton* b = make(QStringLiteral("返回"),
                          QStringLiteral("QPushButton { background: transparent; color: palette(text);"
                                         " border: 1px solid transparent; border-radius: 4px;"
                                         " padding: 0 10px 0 2px; }"
                                         "QPushButton:hover { color: {accent-text}; }"
                                         "QPushButton:focus { border-color: {focus}; }"),
                          13, parent);
    b->setObjectName(QStringLiteral("backButton"));
    b->setIcon(ImageLib::icon(QStringLiteral("btn_back")));
    b->setIconSize({18, 18});
    b->setFixedHeight(30);
    return b;
}

} // namespace AppButtons
