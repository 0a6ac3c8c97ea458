#include "widgets/AppAppearance.h"

#include "widgets/ImageLib.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace AppAppearance {

QPalette palette(bool dark)
{
    QPalette p = QApplication::style()->standardPalette();
    if (!dark) {
        p.setColor(QPalette::Window, Qt::white); // the pages' white
        p.setColor(QPalette::Highlight, QColor(232, 245, 231));
        p.setColor(QPalette::HighlightedText, QColor(68, 68, 68));
        return p;
    }
    const QColor window(36, 36, 38), base(30, 30, 32), alternate(40, 40, 43), text(224, 224, 224);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, alternate);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, QColor(48, 48, 51));
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::BrightText, Qt::white);
        p.setColor(g, QPalette::Light, QColor(70, 70, 74));
        p.setColor(g, QPalette::Midlight, QColor(58, 58, 62));
        p.setColor(g, QPalette::Mid, QColor(85, 85, 90));
        p.setColor(g, QPalette::Dark, QColor(20, 20, 22));
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Highlight, QColor(44, 84, 42));
        p.setColor(g, QPalette::HighlightedText, QColor(240, 240, 240));
        p.setColor(g, QPalette::ToolTipBase, QColor(50, 50, 54));
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::PlaceholderText, QColor(140, 140, 140));
        p.setColor(g, QPalette::Link, QColor(110, 200, 104));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(48, 48, 51));
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, QColor(110, 110, 110));
    return p;
}

bool isDark()
{
    return ImageLib::darkVariants();
}

void apply(bool dark)
{
    ImageLib::setDarkVariants(dark);
    QApplication::setPalette(palette(dark));
    // Style sheets resolve palette(...) when a widget is polished: polish again, and repaint
    // what draws artwork by name.
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->styleSheet().isEmpty()) {
            w->update();
            continue;
        }
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    }
}

} // namespace AppAppearance
