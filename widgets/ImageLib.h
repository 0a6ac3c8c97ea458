#pragma once
// The program's artwork by the names the screens use ("ic_junk@2x.png", "checkbox-checked",
// "btn_pri"): scale suffixes and extensions are dropped and the SVG of that name is rendered.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ImageLib {

// In dark appearance a name with a "<base>_dark" variant shows that variant.
void setDarkVariants(bool dark);
bool darkVariants();
// ":/images/<base>.svg" (or its dark variant) for any of the name's spellings.
QString resourcePath(const QString& imageName);
bool exists(const QString& imageName);
// Rendered at the given logical size for the device pixel ratio; a null pixmap for an unknown name.
QPixmap pixmap(const QString& imageName, const QSize& size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& imageName);

} // namespace ImageLib
