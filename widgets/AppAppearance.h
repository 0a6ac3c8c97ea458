#pragma once
// The program's light or dark look: the palette in the app's colours (the selection a light or
// deep green, never the style's blue), the artwork's dark variants, and every open widget
// re-polished so style sheets that name palette roles follow. UI thread.

#include <QPalette>

namespace AppAppearance {

QPalette palette(bool dark);
void apply(bool dark);
bool isDark();

} // namespace AppAppearance
