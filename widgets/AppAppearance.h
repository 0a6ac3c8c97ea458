#pragma once
// The program's light or dark look: the palette in the app's colours (the selection a light or
// deep green, never the style's blue), the app's own colours per look, the artwork's dark
// variants, and every open widget brought over live when the look changes. UI thread.

#include <QColor>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

namespace AppAppearance {

// The app's own colours, each with a light and a dark value.
enum class Tone {
    Text,          // titles and values
    Secondary,     // explanations, counts, paths
    Quiet,         // hints and sub-titles
    Faint,         // disabled text
    Accent,        // the brand green of marks, lines and fills without text on them
    AccentText,    // green text: links, hovers and good news, dark enough to read on white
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
    Focus,         // the ring around the control with the keyboard focus
    Sidebar,       // the tool list's band
    SidebarLine,   // and its edge
    Slate,         // a dark grey control with white text on it (a choice box)
    OnSlateOff,    // its text when it cannot be changed
    Warning,
    Danger,
    GraphCpu,      // the processor's history graph
    GraphMemory,   // the memory's
    // File kinds, as the large-file map fills them; dark values keep the map from glaring on
    // the dark page.
    KindFolder,
    KindImage,
    KindVideo,
    KindAudio,
    KindArchive,
    KindDocument,
    KindCode,
    KindProgram,
    KindMerged,
    KindOther,
};

QPalette palette(bool dark);
void apply(bool dark);
bool isDark();

QColor color(Tone tone);
// The text colour that reads best on the fill: white or the light look's text colour.
QColor textOn(const QColor& fill);
// A style sheet with the tones named in braces ("color: {secondary}; background: {panel}") in
// the current look's colours; a tone's name is its table name (text, accent-text, on-accent,
// kind-image, ...). "{art:name}" is the path of that artwork in the current look.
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
// Sets the label's rich text from a template with tones in braces, kept in the look (a coloured
// part of a sentence).
void setToneText(QLabel* label, const QString& templ);

} // namespace AppAppearance
