#pragma once
// The application style: the platform's own, with tool tips shown without delay, and the look of
// the app's lists (views set up by setUpListView): a one-pixel frame, green while the list has the
// focus, and flat column titles on the page's colour over a thin line. Drawn here rather than by a
// style sheet, which would keep rules and render caches for every list, its headers, scroll bars
// and cell widgets.

#include <QProxyStyle>

class AppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Marks a view (and so its headers) as one of the app's lists.
    static void markList(QWidget* view);
    // A one-pixel frame in the tone (AppAppearance::Tone) around a scroll area or frame.
    static void setFrameTone(QWidget* widget, int tone);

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
};
