#pragma once
// The reading of the "brightness -l" text: from its first "brightness" on, every "brightness",
// blank and line break removed, the leading number of what remains (0 when there is none).
// None when the text does not mention "brightness" at all.

#include <QString>

#include <optional>

std::optional<double> brightnessFromListing(const QString& text);
