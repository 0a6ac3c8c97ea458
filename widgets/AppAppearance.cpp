/*
 * Turns named tones into colours for the current look and brings open widgets over when the look
 * changes. The setters write a tone number or a template into a property on the widget and paint
 * it at once, through its palette, text or style sheet. apply() later walks the application's
 * widgets, reads the same properties and paints again, so those properties are what links the two.
 * The current look itself is held by ImageLib, which has to be switched before a colour or
 * template is resolved.
 */
#include "widgets/AppAppearance.h"

#include "widgets/ImageLib.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

#include <cmath>
#include <optional>

namespace AppAppearance {
namespace {

// Kept on the widget itself, so no list of widgets has to be maintained and the entry goes when
// the widget does. Each property has one painter in apply(); a new one needs a branch there.
const char* const kSheetProperty = "brindleLookSheet";
const char* const kToneProperty = "brindleLookTone";
const char* const kTextProperty = "brindleLookText";
const char* const kBackgroundProperty = "brindleLookBackground";
const char* const kBaseProperty = "brindleLookBase";

// The name is what templates write between braces, so renaming one means changing the templates
// that use it. The values carry no alpha: QColor::fromRgb makes them opaque.
struct ToneEntry {
    Tone tone;
    const char* name;
    QRgb light;
    QRgb dark;
};

// Text tones keep a contrast of at least 3 against the pages and panels of their look; the fills
// that carry white text keep 3 against it.
constexpr ToneEntry kTones[] = {
    {Tone::Text, "text", 0x333333, 0xE6E6E6},
    {Tone::Secondary, "secondary", 0x666666, 0xB4B4B8},
    {Tone::Quiet, "quiet", 0x808080, 0x96969A},
    {Tone::Faint, "faint", 0x8E8E8E, 0x808085},
    {Tone::Accent, "accent", 0x4EBB47, 0x5CC955},
    {Tone::AccentText, "accent-text", 0x2E8529, 0x5CC955},
    {Tone::AccentFill, "accent-fill", 0x3F9F39, 0x3A9634},
    {Tone::AccentHover, "accent-hover", 0x45A73F, 0x44A63E},
    {Tone::AccentPressed, "accent-pressed", 0x388F32, 0x317F2C},
    {Tone::OnAccent, "on-accent", 0xFFFFFF, 0xFFFFFF},
    {Tone::AccentOff, "accent-off", 0xCDEACB, 0x2E442D},
    {Tone::OnAccentOff, "on-accent-off", 0x4A7A46, 0x8DB089},
    {Tone::AccentSoft, "accent-soft", 0xEEF8ED, 0x2C542A},
    {Tone::Surface, "surface", 0xFFFFFF, 0x242426},
    {Tone::Panel, "panel", 0xF7F7F7, 0x2E2E31},
    {Tone::Pressed, "pressed", 0xF2F2F2, 0x3A3A3E},
    {Tone::Line, "line", 0xDDDDDD, 0x48484D},
    {Tone::Track, "track", 0xE6E6E6, 0x3C3C40},
    {Tone::Focus, "focus", 0x2C7A27, 0x8FDC89},
    {Tone::Sidebar, "sidebar", 0xF8FAF8, 0x202220},
    {Tone::SidebarLine, "sidebar-line", 0xE8ECE8, 0x383C38},
    {Tone::Slate, "slate", 0x5B6573, 0x4B5360},
    {Tone::OnSlateOff, "on-slate-off", 0xB8BEC8, 0xA0A6B0},
    {Tone::Warning, "warning", 0xC47420, 0xE89A4A},
    {Tone::Danger, "danger", 0xD0021B, 0xF0685C},
    {Tone::GraphCpu, "graph-cpu", 0x3F9F39, 0x5CC955},
    {Tone::GraphMemory, "graph-memory", 0x4A7FD0, 0x6A9EEA},
    {Tone::KindFolder, "kind-folder", 0xE2E6EC, 0x3A3F47},
    {Tone::KindImage, "kind-image", 0x56A8DE, 0x3D7FAF},
    {Tone::KindVideo, "kind-video", 0x9B6BCD, 0x7A52A6},
    {Tone::KindAudio, "kind-audio", 0xE88E4A, 0xB8692F},
    {Tone::KindArchive, "kind-archive", 0xD65C5C, 0xA94545},
    {Tone::KindDocument, "kind-document", 0x5CB887, 0x3F8F66},
    {Tone::KindCode, "kind-code", 0xE0C450, 0xA88F2E},
    {Tone::KindProgram, "kind-program", 0x708090, 0x55626F},
    {Tone::KindMerged, "kind-merged", 0xC8C8C8, 0x55555A},
    {Tone::KindOther, "kind-other", 0x96AABE, 0x5F7185},
};

QColor toneValue(Tone tone, bool dark)
{
    // A tone without a row in the table falls through to an invalid QColor, so a new Tone needs
    // its row as well.
    for (const ToneEntry& e : kTones)
        if (e.tone == tone)
            return QColor::fromRgb(dark ? e.dark : e.light);
    return {};
}

void paintTone(QWidget* widget, Tone tone)
{
    // Working on a copy of the widget's palette leaves its other roles as they were.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color(tone));
    widget->setPalette(pal);
}

void paintBase(QWidget* widget, Tone tone)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Base, color(tone));
    widget->setPalette(pal);
}

void paintBackground(QWidget* widget, Tone tone)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color(tone));
    widget->setPalette(pal);
    // A child widget does not paint its Window colour by itself; without this the parent's
    // background would show instead.
    widget->setAutoFillBackground(true);
}

// The tone of a label's template that sets its text colour and nothing else ("color: {quiet};").
// Such a label takes the colour in its palette: a style sheet would bring it under the style-sheet
// style, which keeps parsed rules and render caches for every widget it styles.
std::optional<Tone> labelTone(const QWidget* widget, const QString& templ)
{
    if (!qobject_cast<const QLabel*>(widget))
        return std::nullopt;
    // The whole template has to match: "color: {quiet};" gives Tone::Quiet, while "color: {quiet};
    // font-size: 12px;" does not match and stays a style sheet.
    static const QRegularExpression colourOnly(QStringLiteral("^\\s*color\\s*:\\s*\\{([a-z-]+)\\}\\s*;?\\s*$"));
    const QRegularExpressionMatch m = colourOnly.match(templ);
    if (!m.hasMatch())
        return std::nullopt;
    for (const ToneEntry& e : kTones)
        if (m.capturedView(1) == QLatin1String(e.name))
            return e.tone;
    // The form fits but the name is in no row; the caller then treats the template as an ordinary
    // style sheet.
    return std::nullopt;
}

} // namespace

QPalette palette(bool dark)
{
    // Starting from the style's own palette rather than the application's current one keeps
    // colours of the previous look from lingering after a switch.
    QPalette p = QApplication::style()->standardPalette();
    if (!dark) {
        p.setColor(QPalette::Window, Qt::white); // the pages' white
        p.setColor(QPalette::Highlight, QColor(232, 245, 231));
        p.setColor(QPalette::HighlightedText, QColor(68, 68, 68));
        // The look is passed explicitly because color() would answer for the current look, which
        // need not be the one asked for here.
        p.setColor(QPalette::Link, toneValue(Tone::AccentText, false));
        return p;
    }
    const QColor window(36, 36, 38), base(30, 30, 32), alternate(40, 40, 43), text(224, 224, 224);
    // Active and inactive get the same values, so a list's selection keeps its colour when the
    // window loses the focus.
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
        p.setColor(g, QPalette::Link, toneValue(Tone::AccentText, true));
    }
    // Roles of the disabled group not set from here on keep the style's standard values.
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(48, 48, 51));
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, QColor(128, 128, 132));
    return p;
}

bool isDark()
{
    // Artwork and colours share this one flag, so they cannot disagree about the look.
    return ImageLib::darkVariants();
}

QColor color(Tone tone)
{
    return toneValue(tone, isDark());
}

QColor textOn(const QColor& fill)
{
    // Relative luminance: white is the better choice when the fill's contrast to white beats its
    // contrast to the dark text, i.e. below the luminance where both are equal.
    auto channel = [](double v) {
        // The sRGB curve: a channel value from 0 to 1 is made linear before the three are weighed.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](const QColor& c) {
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The light look's text colour in both looks, since the fill decides here and not the page
    // around it.
    const QColor dark = toneValue(Tone::Text, false);
    const double l = luminance(fill), ld = luminance(dark);
    // The 0.05 is added to both luminances as the contrast ratio defines it. On white, l is 1:
    // onWhite is 1 and onDark about 12.6, so the text is dark. The two meet near l = 0.245, and
    // darker fills get white.
    const double onWhite = 1.05 / (l + 0.05), onDark = (l + 0.05) / (ld + 0.05);
    return onWhite >= onDark ? QColor(Qt::white) : dark;
}

QString sheet(const QString& templ)
{
    // "{tone}", or "{art:name}" for the path of the artwork of that name in the current look.
    static const QRegularExpression token(QStringLiteral("\\{(?:([a-z-]+)|art:([A-Za-z0-9_@.-]+))\\}"));
    QString out;
    out.reserve(templ.size());
    qsizetype last = 0;
    // Copies the text between tokens and replaces each token: in the light look "color: {quiet};"
    // becomes "color: #808080;". A rule block such as "{ color: red }" has a space after its
    // brace, so it is no token and stays.
    for (auto it = token.globalMatch(templ); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(templ).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        // The second group is set for the "art:" form alone; otherwise the first group holds a
        // tone's name.
        if (m.hasCaptured(2)) {
            out += ImageLib::resourcePath(m.captured(2));
            continue;
        }
        const QString name = m.captured(1);
        QString value = m.captured(); // an unknown name stays as written, for the sheet parser to refuse
        for (const ToneEntry& e : kTones)
            if (name == QLatin1String(e.name))
                value = QColor::fromRgb(isDark() ? e.dark : e.light).name();
        out += value;
    }
    // What follows the last token, or the whole template when it has none.
    out += QStringView(templ).mid(last);
    return out;
}

void setSheet(QWidget* widget, const QString& templ)
{
    // A look change refills every sheet, so the same template again has nothing to change; a new
    // style sheet would restyle the widget (the process list sets its labels every sample).
    const QString previous = widget->property(kSheetProperty).toString();
    if (previous == templ)
        return;
    widget->setProperty(kSheetProperty, templ);
    if (const std::optional<Tone> tone = labelTone(widget, templ)) {
        // A sheet left from an earlier template would win over the palette's colour, and would
        // keep the label under the style-sheet style.
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(QString());
        setTextTone(widget, *tone);
        return;
    }
    // The previous template stood for a tone. Its property has to go, or apply() would go on
    // painting that tone into a label whose colour now comes from the sheet.
    if (labelTone(widget, previous))
        widget->setProperty(kToneProperty, QVariant());
    widget->setStyleSheet(sheet(templ));
}

void setBackgroundTone(QWidget* widget, Tone tone)
{
    // Stored as a plain int, which apply() reads back with toInt() and casts to Tone.
    widget->setProperty(kBackgroundProperty, int(tone));
    paintBackground(widget, tone);
}

void setBaseTone(QWidget* widget, Tone tone)
{
    widget->setProperty(kBaseProperty, int(tone));
    paintBase(widget, tone);
}

void setTextTone(QWidget* widget, Tone tone)
{
    widget->setProperty(kToneProperty, int(tone));
    paintTone(widget, tone);
}

void setToneText(QLabel* label, const QString& templ)
{
    // The template is kept, not the finished text: once filled in, the text holds colour values
    // and no longer says which tones they were.
    label->setProperty(kTextProperty, templ);
    label->setText(sheet(templ));
}

void apply(bool dark)
{
    // Comes first, because color(), sheet() and resourcePath() below answer for the look set here.
    ImageLib::setDarkVariants(dark);
    QApplication::setPalette(palette(dark));
    // The application's palette does not reach roles that a widget has set for itself, so the
    // toned ones are painted again one by one.
    for (QWidget* w : QApplication::allWidgets()) {
        const QVariant tone = w->property(kToneProperty);
        if (tone.isValid())
            paintTone(w, Tone(tone.toInt()));
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QVariant text = label->property(kTextProperty);
            if (text.isValid())
                label->setText(sheet(text.toString()));
        }
        const QVariant background = w->property(kBackgroundProperty);
        if (background.isValid())
            paintBackground(w, Tone(background.toInt()));
        const QVariant base = w->property(kBaseProperty);
        if (base.isValid())
            paintBase(w, Tone(base.toInt()));
        const QVariant templ = w->property(kSheetProperty);
        // Giving these labels a sheet here would undo what setSheet() avoids.
        if (templ.isValid() && labelTone(w, templ.toString())) {
            // its colour is its tone, painted above
        } else if (templ.isValid()) {
            w->setStyleSheet(sheet(templ.toString()));
        } else if (!w->styleSheet().isEmpty()) {
            // Style sheets resolve palette(...) when a widget is polished: polish again.
            w->style()->unpolish(w);
            w->style()->polish(w);
        }
        w->update(); // what paints in the app's colours or draws artwork by name
    }
}

} // namespace AppAppearance
