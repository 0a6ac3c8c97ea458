#include "widgets/AppStyle.h"

#include "widgets/AppAppearance.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

#include <optional>

namespace {

const char* const kListProperty = "brindleList";
const char* const kFrameToneProperty = "brindleFrameTone";
constexpr int kHeaderPadding = 4;

bool isListHeader(const QWidget* widget)
{
    return widget && qobject_cast<const QHeaderView*>(widget) && widget->parentWidget() &&
           widget->parentWidget()->property(kListProperty).toBool();
}

// The list, or one of its headers (framed as the list is).
bool isList(const QWidget* widget)
{
    return widget && qobject_cast<const QAbstractItemView*>(widget) &&
           (widget->property(kListProperty).toBool() || isListHeader(widget));
}

} // namespace

void AppStyle::markList(QWidget* view)
{
    view->setProperty(kListProperty, true);
}

void AppStyle::setFrameTone(QWidget* widget, int tone)
{
    widget->setProperty(kFrameToneProperty, tone);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_DefaultFrameWidth &&
        (isList(widget) || (widget && widget->property(kFrameToneProperty).isValid())))
        return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // The one-pixel frames: a list's (the focus colour while it has the focus) and a frame given a tone.
    std::optional<QColor> frame;
    if (element == PE_Frame && isList(widget))
        frame = widget->hasFocus() ? AppAppearance::color(AppAppearance::Tone::Focus)
                                   : option->palette.color(QPalette::Midlight);
    else if (element == PE_Frame && widget && widget->property(kFrameToneProperty).isValid())
        frame = AppAppearance::color(AppAppearance::Tone(widget->property(kFrameToneProperty).toInt()));
    if (!frame) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setPen(*frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    if (isListHeader(widget)) {
        if (element == CE_HeaderSection) {
            const QRect r = option->rect;
            painter->fillRect(r, option->palette.base());
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), option->palette.midlight());
            return;
        }
        if (element == CE_HeaderLabel) {
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                // The label's rect comes inset by the style's header margin: make that the padding.
                const int inset = kHeaderPadding - pixelMetric(PM_HeaderMargin, option, widget);
                QStyleOptionHeader label = *header;
                label.rect = header->rect.adjusted(inset, kHeaderPadding, -inset, -kHeaderPadding - 1);
                label.palette.setColor(QPalette::ButtonText, header->palette.color(QPalette::Text));
                QProxyStyle::drawControl(element, &label, painter, widget);
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const
{
    if (type == CT_HeaderSection && isListHeader(widget)) {
        const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        return base + QSize(2 * kHeaderPadding, 2 * kHeaderPadding + 1);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
