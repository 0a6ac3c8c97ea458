/*
 * Finds the first brightness value in a listing by stripping labels and blanks, then scanning a
 * signed decimal number by hand.
 */
#include "monitor/BrightnessListing.h"

#include <cctype>

std::optional<double> brightnessFromListing(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1String("brightness"));
    if (first < 0)
        return std::nullopt;
    QString rest = text.mid(first);
    rest.remove(QLatin1String("brightness")).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    // The longest leading number, as a C conversion reads it (no locale: the text is ASCII).
    const QByteArray bytes = rest.toLatin1();
    qsizetype end = 0;
    if (end < bytes.size() && (bytes[end] == '-' || bytes[end] == '+'))
        ++end;
    bool dot = false;
    // Two displays can leave "0.5display1:0.7", which stops at the "d" and gives 0.5. The uchar
    // cast keeps bytes above 127 from reaching isdigit as negative values.
    for (; end < bytes.size(); ++end) {
        if (bytes[end] == '.' && !dot)
            dot = true;
        else if (!std::isdigit(uchar(bytes[end])))
            break;
    }
    bool ok = false;
    const double value = QByteArray(bytes.constData(), end).toDouble(&ok);
    return ok ? value : 0.0;
}
