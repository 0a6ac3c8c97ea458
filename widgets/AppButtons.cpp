#include "widgets/AppButtons.h"

#include "widgets/ImageLib.h"

#include <QPushButton>

namespace AppButtons {
namespace {

QPushButton* make(const QString& text, const QString& style, int pixelSize, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(style);
    QFont f = b->font();
    f.setPixelSize(pixelSize);
    b->setFont(f);
    return b;
}

} // namespace

QPushButton* primary(const QString& text, QWidget* parent)
{
    QPushButton* b =
        make(text,
             QStringLiteral("QPushButton { background: #4EBB47; color: white; border: 2px solid #4EBB47;"
                            " border-radius: 6px; padding: 0 18px; }"
                            "QPushButton:hover { background: #5CC955; border-color: #5CC955; }"
                            "QPushButton:pressed { background: #43A43D; border-color: #43A43D; }"
                            "QPushButton:focus { border-color: #2C7A27; }"
                            "QPushButton:disabled { background: #BFE3BC; border-color: #BFE3BC; }"),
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
                            "QPushButton:hover { border-color: #4EBB47; color: #4EBB47; }"
                            "QPushButton:focus { border: 2px solid #4EBB47; }"
                            "QPushButton:disabled { color: palette(mid); }"),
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
                                         "QPushButton:hover { color: #4EBB47; }"
                                         "QPushButton:focus { border-color: #4EBB47; }"),
                          13, parent);
    b->setObjectName(QStringLiteral("backButton"));
    b->setIcon(ImageLib::icon(QStringLiteral("btn_back")));
    b->setIconSize({18, 18});
    b->setFixedHeight(30);
    return b;
}

} // namespace AppButtons
