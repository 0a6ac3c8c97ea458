#pragma once
// The program's light or dark look: the palette in the app's colours (the selection a light or
// deep green, never the style's blue), the app's own colours per look, the artwork's dark
// variants, and every open widget brought over live when the look changes. UI thread.

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

namespace AppAppearance {

// The app's own colours, each with a light and a dark value.
enum class Tone {
    Text,          // titles and values
    Secondary,     // explanations, counts, paths
    Quiet,         // hints and sub-titles
    Faint,         // disabled text
    Accent,        // the green of links, hovers and good news
    AccentFill,    // a green button's fill, dark enough for white text on it
    AccentHover,   // its fill under the pointer
    AccentPressed, // and pressed
    OnAccent,      // text on the green
    AccentOff,     // a disabled green button's fill
    OnAccentOff,   // and its text
    AccentSoft,    // a faint green fill (hover, drop target)
    Surface,       // page and list background
    Panel,         // header bands, title bars, boxes set off from the page
    Pressed,       // a pressed light button
    Line,          // borders and separators
    Track,         // progress and slider grooves
    Warning,
    Danger,
};

QPalette palette(bool dark);
void apply(bool dark);
bool isDark();

QColor color(Tone tone);
// A style sheet with the tones named in braces ("color: {secondary}; background: {panel}") in
// the current look's colours. Tones: text secondary quiet faint accent accent-fill accent-hover
// accent-pressed on-accent accent-off on-accent-off accent-soft surface panel pressed line
// track warning danger. "{art:name}" is the path of that artwork in the current look.
QString sheet(const QString& templ);
// Sets the widget's style sheet from the template and keeps it in the look when it changes. A
// label's template that only sets its colour to a tone ("color: {quiet};") is its text tone.
void setSheet(QWidget* widget, const QString& templ);
// Fills the widget's background with the tone, kept in the look (no style sheet for a plain fill).
void setBackgroundTone(QWidget* widget, Tone tone);
// The base colour (a list's or field's fill) in the tone, kept in the look.
void setBaseTone(QWidget* widget, Tone tone);
// Sets the widget's text colour (its palette's window text) to the tone, kept in the look.
void setTextTone(QWidget* widget, Tone tone);

} // namespace AppAppearance
