#pragma once
// The application style: the platform's own, with tool tips shown without delay, the look of the
// app's lists (views set up by setUpListView): a one-pixel frame, green while the list has the
// focus, and flat column titles on the page's colour over a thin line; and the looks of the app's
// buttons. Drawn here rather than by style sheets, which would keep rules and render caches for
// every list, its headers, scroll bars and cell widgets, and every button.

#include <QProxyStyle>

class QAbstractButton;

// The app's button looks, in the app's colours of the current look (AppAppearance's tones), each
// with its states. Sizes are the text's (or icon's) plus the look's padding and edge.
enum class ButtonLook {
    Primary,       // green fill, a darker green under the pointer and pressed, a ring with the focus
    Secondary,     // the page's fill, a grey edge turning green under the pointer, a ring with the focus
    Back,          // no fill nor edge, green text under the pointer, a ring with the focus
    Bare,          // nothing drawn but the label: an icon as a button
    Outline,       // white with a grey edge, rounded
    OutlineMenu,   // the same with room for its menu's arrow, right of the text
    OutlineSmall,  // the same a little lower, darker while pressed
    Pill,          // white with a grey edge, fully rounded, green edge and text under the pointer
    Segment,       // a square part of a row of choices: green when chosen
    AccentSegment, // the same with a green edge and text
    SwitchStart,   // the first of two choices side by side: rounded on its left
    SwitchEnd,     // and the second, rounded on its right
    Flat,          // the panel's fill, rounded, no edge, darker while pressed
    FlatGreen,     // the same in green
    Artwork,       // drawn from artwork by state (setButtonArtwork), its text in the text colour
    ArtworkGreen,  // the same with white text, for green artwork
};

class AppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Marks a view (and so its headers) as one of the app's lists.
    static void markList(QWidget* view);
    // A one-pixel frame in the tone (AppAppearance::Tone) around a scroll area or frame.
    static void setFrameTone(QWidget* widget, int tone);
    // Draws the button in the look (it must have no style sheet).
    static void setButtonLook(QAbstractButton* button, ButtonLook look);
    // The artwork of an Artwork look: "<image>", and "<image>_hover", "<image>_press" and
    // "<image>_disable" for the states it has, stretched over the button, in the current look.
    static void setButtonArtwork(QAbstractButton* button, const QString& image);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
};
