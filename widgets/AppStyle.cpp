/*
 * Draws the app's push buttons, list headers and thin frames itself and passes everything else to
 * the style it wraps. Static setters put a mark on a widget as a property; the overrides read the
 * mark back at each call, so the style keeps no state per widget. For a button, the look's number
 * picks a row of a constant table, resolve() lays the faces for its current state over the resting
 * one, and the result is painted as fill, edge, artwork, arrow and label. Measuring and painting
 * read the same paddings and have to stay in step.
 */
#include "widgets/AppStyle.h"

#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

#include <iterator>
#include <optional>

namespace {

const char* const kListProperty = "brindleList";
const char* const kFrameToneProperty = "brindleFrameTone";
const char* const kButtonLookProperty = "brindleButtonLook";
const char* const kButtonArtProperty = "brindleButtonArt";
// Used both when a header section is measured and when its label is placed; the two have to agree
// or titles get cut.
constexpr int kHeaderPadding = 4;
// Has to fit into the right padding of a look that carries a menu, 28 in OutlineMenu.
constexpr int kMenuArrowInset = 10;

using AppAppearance::Tone;

// A colour of a button's part: unset (as the faces before leave it), none, a tone or a palette role.
struct Paint {
    // Unset and None differ in a state's face: Unset lets the colour below stand, None takes it
    // away.
    enum Kind : quint8 { Unset, None, ToneColour, Role };
    Kind kind = Unset;
    // A Tone or a QPalette::ColorRole as a number, depending on kind; without meaning for the
    // other two.
    int value = 0;
};
constexpr Paint kUnset{};
constexpr Paint kNone{Paint::None};
constexpr Paint tone(Tone t)
{
    return {Paint::ToneColour, int(t)};
}
constexpr Paint role(QPalette::ColorRole r)
{
    return {Paint::Role, int(r)};
}

struct Face {
    Paint fill, text, edge;
    int edgeWidth = -1; // unset
};
// Leaving out the width gives -1, so a state can recolour the edge without changing its thickness.
constexpr Face face(Paint fill, Paint text, Paint edge, int edgeWidth = -1)
{
    return {fill, text, edge, edgeWidth};
}

// The states a face applies in; a later face wins over an earlier one.
enum When : quint8 { Hover = 1, Pressed = 2, Focus = 4, Off = 8, Checked = 16 };
// when is a mask, and the face applies if every bit in it is present: Checked | Off needs a button
// that is both checked and disabled.
struct StateFace {
    quint8 when = 0; // 0: no face
    Face face;
};

// Radii in pixels. The lower pair goes left then right, not clockwise, so {4, 0, 4, 0} in
// SwitchStart rounds the two left corners.
struct Corners {
    int topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
};
constexpr Corners allRound(int r)
{
    return {r, r, r, r};
}

// The space between the inside of the edge and the label.
struct Padding {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Looks with fewer than four states leave the rest zeroed, and resolve() skips those.
struct Look {
    Face face; // at rest
    Corners corners;
    Padding padding;
    StateFace states[4];
};

constexpr Face kOutlineFace{tone(Tone::Surface), tone(Tone::Secondary), tone(Tone::Line), 1};
constexpr StateFace kFaintWhenOff{Off, face(kUnset, tone(Tone::Faint), kUnset)};
constexpr StateFace kGreenWhenChecked{
    Checked, face(tone(Tone::AccentFill), tone(Tone::OnAccent), tone(Tone::AccentFill))};
// Belongs after the Checked and the Off face in a look: a checked, disabled button matches all
// three, and the last one wins.
constexpr StateFace kPaleWhenCheckedOff{
    Checked | Off, face(tone(Tone::AccentOff), tone(Tone::OnAccentOff), tone(Tone::AccentOff))};

// By ButtonLook.
constexpr Look kLooks[] = {
    {// Primary
     {tone(Tone::AccentFill), tone(Tone::OnAccent), tone(Tone::AccentFill), 2},
     allRound(6),
     {18, 0, 18, 0},
     {{Hover, face(tone(Tone::AccentHover), kUnset, tone(Tone::AccentHover))},
      {Pressed, face(tone(Tone::AccentPressed), kUnset, tone(Tone::AccentPressed))},
      {Focus, face(kUnset, kUnset, tone(Tone::Focus))},
      {Off, face(tone(Tone::AccentOff), tone(Tone::OnAccentOff), tone(Tone::AccentOff))}}},
    {// Secondary
     {role(QPalette::Base), role(QPalette::Text), role(QPalette::Mid), 1},
     allRound(4),
     {14, 0, 14, 0},
     {{Hover, face(kUnset, tone(Tone::AccentText), tone(Tone::Accent))},
      {Focus, face(kUnset, kUnset, tone(Tone::Focus), 2)},
      kFaintWhenOff}},
    {// Back
     {kNone, role(QPalette::Text), kNone, 1},
     allRound(4),
     {2, 0, 10, 0},
     {{Hover, face(kUnset, tone(Tone::AccentText), kUnset)},
      {Focus, face(kUnset, kUnset, tone(Tone::Focus))}}},
    {// Bare
     face(kNone, kUnset, kNone, 0),
     {},
     {},
     {}},
    {// Outline
     kOutlineFace,
     allRound(4),
     {18, 6, 18, 6},
     {kFaintWhenOff}},
    {// OutlineMenu
     kOutlineFace,
     allRound(4),
     {18, 6, 28, 6},
     {kFaintWhenOff}},
    {// OutlineSmall
     kOutlineFace,
     allRound(4),
     {18, 5, 18, 5},
     {{Pressed, face(tone(Tone::Pressed), kUnset, kUnset)}, kFaintWhenOff}},
    {// Pill
     kOutlineFace,
     allRound(15),
     {},
     {{Hover, face(kUnset, tone(Tone::AccentText), tone(Tone::Accent))},
      {Pressed, face(tone(Tone::Pressed), kUnset, kUnset)}}},
    {// Segment
     kOutlineFace,
     {},
     {12, 4, 12, 4},
     {{Checked, face(tone(Tone::AccentFill), tone(Tone::OnAccent), tone(Tone::Accent))},
      kFaintWhenOff,
      kPaleWhenCheckedOff}},
    {// AccentSegment
     {tone(Tone::Surface), tone(Tone::AccentText), tone(Tone::Accent), 1},
     {},
     {18, 4, 18, 4},
     {{Checked, face(tone(Tone::AccentFill), tone(Tone::OnAccent), kUnset)},
      {Off, face(kUnset, tone(Tone::Faint), tone(Tone::Line))},
      kPaleWhenCheckedOff}},
    {// SwitchStart
     kOutlineFace,
     {4, 0, 4, 0},
     {10, 2, 10, 2},
     {kGreenWhenChecked, kFaintWhenOff, kPaleWhenCheckedOff}},
    {// SwitchEnd
     kOutlineFace,
     {0, 4, 0, 4},
     {10, 2, 10, 2},
     {kGreenWhenChecked, kFaintWhenOff, kPaleWhenCheckedOff}},
    {// Flat
     face(tone(Tone::Panel), tone(Tone::Text), kNone, 0),
     allRound(5),
     {},
     {{Pressed, face(tone(Tone::Pressed), kUnset, kUnset)}}},
    {// FlatGreen
     face(tone(Tone::AccentFill), tone(Tone::OnAccent), kNone, 0),
     allRound(5),
     {},
     {{Pressed, face(tone(Tone::AccentPressed), kUnset, kUnset)}}},
    {// Artwork
     face(kNone, tone(Tone::Text), kNone, 0),
     {},
     {12, 0, 12, 0},
     {kFaintWhenOff}},
    {// ArtworkGreen
     face(kNone, tone(Tone::OnAccent), kNone, 0),
     {},
     {12, 0, 12, 0},
     {{Off, face(kUnset, tone(Tone::OnAccentOff), kUnset)}}},
};
// Checks the number of rows, not their order: a row in the wrong place still compiles and gives a
// button another's look. An enumerator added after ArtworkGreen has to take its place here.
static_assert(std::size(kLooks) == std::size_t(ButtonLook::ArtworkGreen) + 1, "a look for each ButtonLook");

// Null means the widget has no look and the wrapped style draws it. The number is used as an index
// without a range check, so the property has to hold a ButtonLook value.
const Look* buttonLook(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    const QVariant look = widget->property(kButtonLookProperty);
    return look.isValid() ? &kLooks[look.toInt()] : nullptr;
}

// A button's colours and edge in a state.
struct Resolved {
    // No value means that part is not drawn; for the text it means the palette's own colour stays.
    std::optional<QColor> fill, text, edge;
    int edgeWidth = 0;
};

// Works out the colours for a state by laying the matching faces over the resting one in table
// order. A Primary button hovered with the focus gets the AccentHover fill, then an edge first set
// to AccentHover and replaced by Focus, and keeps its OnAccent text.
Resolved resolve(const Look& look, QStyle::State state, const QPalette& palette)
{
    quint8 now = 0; // a disabled button is not hovered
    if (!(state & QStyle::State_Enabled))
        now |= Off;
    else if (state & QStyle::State_MouseOver)
        now |= Hover;
    if (state & QStyle::State_Sunken)
        now |= Pressed;
    if (state & QStyle::State_HasFocus)
        now |= Focus;
    if (state & QStyle::State_On)
        now |= Checked;

    Face face = look.face;
    // Takes over just the parts a face sets, so hover can change the fill while the text stays.
    auto over = [](Paint& p, Paint by) {
        if (by.kind != Paint::Unset)
            p = by;
    };
    for (const StateFace& s : look.states) {
        if (!s.when || (s.when & now) != s.when)
            continue;
        over(face.fill, s.face.fill);
        over(face.text, s.face.text);
        over(face.edge, s.face.edge);
        // Zero is a real width, which is why unset is -1.
        if (s.face.edgeWidth >= 0)
            face.edgeWidth = s.face.edgeWidth;
    }
    auto colour = [&](Paint p) -> std::optional<QColor> {
        switch (p.kind) {
        case Paint::ToneColour:
            return AppAppearance::color(Tone(p.value));
        case Paint::Role:
            // The active group whatever the widget's state: a disabled button is greyed by its Off
            // face, not by the palette.
            return palette.color(QPalette::Active, QPalette::ColorRole(p.value));
        default:
            return std::nullopt;
        }
    };
    return {colour(face.fill), colour(face.text), colour(face.edge), face.edgeWidth};
}

QRect contentsRect(const Look& look, const QRect& rect, int edge)
{
    // A Secondary button of 100 by 30 with edge 1 and side padding 14 leaves 70 by 28 for the
    // label, starting at 15, 1.
    return rect.adjusted(edge + look.padding.left, edge + look.padding.top, -edge - look.padding.right,
                         -edge - look.padding.bottom);
}

// The corners' radii, or none on a side too short for them.
Corners fitted(const Corners& c, const QRect& r)
{
    // Radii are dropped to square rather than scaled down. A Pill, radius 15, that is 28 high
    // needs 30 for two corners, so all four become 0. The height tests read the result of the
    // width tests, so a corner already dropped takes no room there.
    Corners out = c;
    if (c.topLeft + c.topRight > r.width())
        out.topLeft = out.topRight = 0;
    if (c.bottomLeft + c.bottomRight > r.width())
        out.bottomLeft = out.bottomRight = 0;
    if (out.topLeft + out.bottomLeft > r.height())
        out.topLeft = out.bottomLeft = 0;
    if (out.topRight + out.bottomRight > r.height())
        out.topRight = out.bottomRight = 0;
    return out;
}

// The fill: inside the middle of the edge, its corners rounded and smoothed.
void drawFill(QPainter* p, const QRect& rect, const Corners& c, int edge, const QColor& colour)
{
    // Square corners need no smoothing, so the plain fill covers the whole rectangle and the edge
    // is painted over its rim.
    if (!c.topLeft && !c.topRight && !c.bottomLeft && !c.bottomRight) {
        p->fillRect(rect, colour);
        return;
    }
    const QRectF r(rect);
    // The outline runs along the middle of the edge, so the edge covers the fill's smoothed rim
    // and no seam shows between them.
    const qreal half = edge / 2.0;
    const qreal top = r.top() + half, bottom = r.bottom() - half;
    const qreal left = r.left() + half, right = r.right() - half;
    QPainterPath path;
    path.moveTo(r.left() + c.topLeft, top);
    path.lineTo(r.right() - c.topRight, top);
    // The circle shrinks by the edge width to follow that middle line: radius 6 with edge 2 gives
    // one 10 across. Angles count anticlockwise from three o'clock, so 90 with a span of -90 runs
    // from the top to the right, and the path goes round clockwise.
    path.arcTo(right - 2 * c.topRight + edge, top, 2 * c.topRight - edge, 2 * c.topRight - edge, 90, -90);
    path.lineTo(right, r.bottom() - c.bottomRight);
    path.arcTo(right - 2 * c.bottomRight + edge, bottom - 2 * c.bottomRight + edge, 2 * c.bottomRight - edge,
               2 * c.bottomRight - edge, 0, -90);
    path.lineTo(r.left() + c.bottomLeft, bottom);
    path.arcTo(left, r.bottom() - 2 * c.bottomLeft + half, 2 * c.bottomLeft - edge, 2 * c.bottomLeft - edge,
               270, -90);
    path.lineTo(left, r.top() + c.topLeft);
    path.arcTo(left, r.top() + half, 2 * c.topLeft - edge, 2 * c.topLeft - edge, 180, -90);
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, colour);
    p->restore();
}

// The edge: each side's straight part, then its halves of the corners at its ends (an eighth of a
// circle each, inside the middle of the edge); bottom, right, left and top in turn, each over the
// one before where they meet.
void drawEdge(QPainter* p, const QRect& rect, const Corners& c, int w, const QColor& colour)
{
    const qreal half = w / 2.0;
    // left plus width, because QRect::right() names the last pixel and lies one short of the true
    // border.
    const qreal l = rect.left(), t = rect.top(), r = l + rect.width(), b = t + rect.height();
    // Takes the top left of the corner's outer square and gives the circle the pen's centre
    // follows. Radius 4 with width 1 gives a circle 7 across, and the stroke then covers from 8
    // down to 6.
    auto circle = [&](qreal x, qreal y, int radius) {
        return QRectF(x + half, y + half, 2 * radius - w, 2 * radius - w);
    };
    struct Arc {
        // 0 for a square corner, which gets no arc; the straight parts then reach right into it.
        int radius;
        QRectF circle;
        int from, span; // degrees
    };
    struct Side {
        QRectF straight;
        Arc ends[2];
    };
    // Each corner appears in two sides, once per eighth. The top left one starts at 135 degrees
    // both times: the left side goes on 45 to 180, the top side goes back 45 to 90.
    const Side sides[] = {
        {QRectF(QPointF(l + c.bottomLeft, b - w), QPointF(r - c.bottomRight, b)),
         {{c.bottomLeft, circle(l, b - 2 * c.bottomLeft, c.bottomLeft), -90, -45},
          {c.bottomRight, circle(r - 2 * c.bottomRight, b - 2 * c.bottomRight, c.bottomRight), -90, 45}}},
        {QRectF(QPointF(r - w, t + c.topRight), QPointF(r, b - c.bottomRight)),
         {{c.topRight, circle(r - 2 * c.topRight, t, c.topRight), 45, -45},
          {c.bottomRight, circle(r - 2 * c.bottomRight, b - 2 * c.bottomRight, c.bottomRight), 315, 45}}},
        {QRectF(QPointF(l, t + c.topLeft), QPointF(l + w, b - c.bottomLeft)),
         {{c.topLeft, circle(l, t, c.topLeft), 135, 45},
          {c.bottomLeft, circle(l, b - 2 * c.bottomLeft, c.bottomLeft), 180, 45}}},
        {QRectF(QPointF(l + c.topLeft, t), QPointF(r - c.topRight, t + w)),
         {{c.topLeft, circle(l, t, c.topLeft), 135, -45},
          {c.topRight, circle(r - 2 * c.topRight, t, c.topRight), 45, 45}}},
    };
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Square caps carry each arc half a pen width past its ends, over the joins with the straight
    // part and the other eighth.
    const QPen pen(colour, w, Qt::SolidLine, Qt::SquareCap);
    for (const Side& side : sides) {
        // Without a pen the rectangle keeps its exact size; a stroke would make it wider than the
        // edge.
        p->setPen(Qt::NoPen);
        p->setBrush(colour);
        p->drawRect(side.straight);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, so 45 becomes 720.
        for (const Arc& arc : side.ends)
            if (arc.radius)
                p->drawArc(arc.circle, arc.from * 16, arc.span * 16);
    }
    p->restore();
}

QPalette textPalette(QPalette palette, const QColor& text)
{
    // Sets the colour for all groups, the disabled one included, and in each role a label may be
    // drawn with. The palette comes by value, so the caller's option stays as it was.
    for (QPalette::ColorRole r : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(r, text);
    return palette;
}

// The button's artwork in the state: disabled over pressed over hovered, where the artwork has it.
void drawArtwork(const QString& image, QStyle::State state, const QRect& rect, QPainter* p)
{
    QString name = image;
    // One variant is chosen and tried. If a pressed button's artwork has no "_press" image, the
    // plain one is drawn and not "_hover", even with the pointer over it.
    const char* variant = !(state & QStyle::State_Enabled)    ? "_disable"
                          : (state & QStyle::State_Sunken)    ? "_press"
                          : (state & QStyle::State_MouseOver) ? "_hover"
                                                              : nullptr;
    if (variant && ImageLib::exists(image + QLatin1String(variant)))
        name += QLatin1String(variant);
    // At the artwork's own size, stretched smoothly.
    const QString path = ImageLib::resourcePath(name);
    QPixmap art;
    // The path is the key, so each state's image has an entry of its own and repaints need not
    // load it again.
    if (!QPixmapCache::find(path, &art)) {
        art = QPixmap(path);
        QPixmapCache::insert(path, art);
    }
    if (art.isNull())
        return;
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->drawPixmap(rect, art, art.rect());
    p->restore();
}

void drawBevel(const Look& look, const Resolved& face, const QRect& rect, QPainter* p)
{
    // The fill goes first, since it reaches under the edge as far as the middle. Both use the same
    // fitted corners, or they would part on a small button.
    const Corners corners = fitted(look.corners, rect);
    if (face.fill && face.fill->alpha())
        drawFill(p, rect, corners, face.edgeWidth, *face.fill);
    if (face.edge && face.edge->alpha() && face.edgeWidth > 0)
        drawEdge(p, rect, corners, face.edgeWidth, *face.edge);
}

bool isListHeader(const QWidget* widget)
{
    // The mark sits on the view, so a header is recognised through its parent.
    return widget && qobject_cast<const QHeaderView*>(widget) && widget->parentWidget() &&
           widget->parentWidget()->property(kListProperty).toBool();
}

// The list, or one of its headers (framed as the list is).
bool isList(const QWidget* widget)
{
    // QHeaderView is itself an item view, so a header passes the first test and is then accepted
    // through its parent's mark.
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
    // The tone's number is stored and looked up at each paint, so the frame follows a change of
    // look with no further call.
    widget->setProperty(kFrameToneProperty, tone);
}

void AppStyle::setButtonArtwork(QAbstractButton* button, const QString& image)
{
    // The name goes in without a state suffix, which drawArtwork() adds. It shows just on a button
    // that also has a ButtonLook, as drawControl() reads it inside that branch.
    button->setProperty(kButtonArtProperty, image);
    button->update();
}

void AppStyle::setButtonLook(QAbstractButton* button, ButtonLook look)
{
    button->setProperty(kButtonLookProperty, int(look));
    button->setAttribute(Qt::WA_Hover); // repainted as the pointer comes and goes
    // Padding and edge differ between looks, so the layout has to ask for the button's size again.
    button->updateGeometry();
    button->update();
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    // Tool tips come up without the usual wait.
    if (hint == SH_ToolTip_WakeUpDelay)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // Has to match the one-pixel line that drawPrimitive() draws for the same widgets, or the
    // contents would cover it or leave a gap.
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
    // Other elements and unmarked widgets go to the wrapped style.
    if (!frame) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setPen(*frame);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's size each way, so 100 by 30 is
    // drawn as 99 by 29 to stay inside.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    // The three elements share this branch: the whole button is bevel and label, the bevel alone
    // returns halfway, and the label alone skips the first part.
    if (const Look* look = buttonLook(widget)) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button &&
            (element == CE_PushButton || element == CE_PushButtonBevel || element == CE_PushButtonLabel)) {
            const Resolved face = resolve(*look, option->state, option->palette);
            if (element != CE_PushButtonLabel) {
                drawBevel(*look, face, option->rect, painter);
                const QString art = widget->property(kButtonArtProperty).toString();
                if (!art.isEmpty())
                    drawArtwork(art, option->state, option->rect, painter);
                if (button->features & QStyleOptionButton::HasMenu) {
                    // The menu's arrow, inside the edge at the right, left of the padding's end.
                    const int size = QProxyStyle::pixelMetric(PM_MenuButtonIndicator, option, widget);
                    // With edge 1 and an inset of 10 the arrow ends 11 pixels from the button's
                    // right side.
                    const QRect inside = option->rect.adjusted(face.edgeWidth, face.edgeWidth,
                                                               -face.edgeWidth, -face.edgeWidth);
                    QStyleOptionButton arrow = *button;
                    if (face.text)
                        arrow.palette = textPalette(arrow.palette, *face.text);
                    // In a right-to-left layout alignedRect() puts the arrow at the left, so the
                    // inset has to push the other way.
                    arrow.rect =
                        alignedRect(option->direction, Qt::AlignRight | Qt::AlignVCenter, {size, size},
                                    inside)
                            .translated(
                                option->direction == Qt::LeftToRight ? -kMenuArrowInset : kMenuArrowInset, 0);
                    QProxyStyle::drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
                }
            }
            if (element == CE_PushButtonBevel)
                return;
            QStyleOptionButton label = *button;
            // For the whole button the rectangle is the button's own and still needs its edge and
            // padding taken off; a label asked for alone keeps the rectangle it came with.
            if (element == CE_PushButton)
                label.rect = contentsRect(*look, option->rect, face.edgeWidth);
            if (face.text)
                label.palette = textPalette(label.palette, *face.text);
            if (label.features & QStyleOptionButton::HasMenu) {
                // The padding makes the arrow's room: the text keeps to the middle of what it
                // leaves, a pixel left of it as the buttons always had it.
                label.rect.adjust(0, 0, -2, 0);
                // With the flag still set, the wrapped style would take the arrow's width off the
                // text's room a second time.
                label.features &= ~QStyleOptionButton::HasMenu;
            }
            QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
            return;
        }
    }
    if (isListHeader(widget)) {
        if (element == CE_HeaderSection) {
            const QRect r = option->rect;
            painter->fillRect(r, option->palette.base());
            // The separator lies on the section's last pixel row, the one pixel that the label and
            // the measured size leave free.
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), option->palette.midlight());
            return;
        }
        if (element == CE_HeaderLabel) {
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                // The label's rect comes inset by the style's header margin: make that the padding.
                const int inset = kHeaderPadding - pixelMetric(PM_HeaderMargin, option, widget);
                QStyleOptionHeader label = *header;
                label.rect = header->rect.adjusted(inset, kHeaderPadding, -inset, -kHeaderPadding - 1);
                // Header labels are drawn in ButtonText; the list's text colour is put there
                // because the section is filled with the list's base.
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
    if (type == CT_PushButton) {
        if (const Look* look = buttonLook(widget)) {
            // The resting width, not the one for the current state: a Secondary button's edge
            // grows from 1 to 2 with the focus, and measuring that would make the layout jump. A
            // Primary label of 60 by 18 gives 100 by 22.
            const int edge = 2 * look->face.edgeWidth;
            return size + QSize(look->padding.left + look->padding.right + edge,
                                look->padding.top + look->padding.bottom + edge);
        }
    }
    if (type == CT_HeaderSection && isListHeader(widget)) {
        const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        // 8 wider and 9 higher: the padding on both sides plus the separator line, as
        // drawControl() takes them off.
        return base + QSize(2 * kHeaderPadding, 2 * kHeaderPadding + 1);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    if (const Look* look = buttonLook(widget)) {
        // Uses the edge of the current state, as the painting does, so both agree on where the
        // label lies.
        if (element == SE_PushButtonContents)
            return contentsRect(*look, option->rect,
                                resolve(*look, option->state, option->palette).edgeWidth);
        if (element == SE_PushButtonBevel) // what a click hits: all of it, a dialog's default button too
            return option->rect;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}
