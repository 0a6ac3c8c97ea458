#pragma once
// Small drawing helpers shared by the screens.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// A device-RGB colour from 0..255 components and an alpha of 0..1.
QColor getColor(int red, int green, int blue, qreal alpha);

// A copy of the image scaled to 120 x 120, mirrored horizontally when flipFlag is set.
// amountReflected is accepted for the callers' sake and not used.
QImage get120X120BigImage(const QImage& image, bool flipFlag, qreal amountReflected);

// A font of the family at a size in logical pixels (a point of the Mac design is one pixel).
QFont pixelFont(const QString& family, int pixelSize);
// A label of the text at pixelSize in a colour of the look, named as AppAppearance::sheet takes
// it ("{text}", "{secondary}", ...), kept in the look when it changes.
QLabel* toneLabel(const QString& text, int pixelSize, const QString& tone, QWidget* parent);
// Draws the button from artwork by state: "<image>", "<image>_press", "<image>_hover" and
// "<image>_disable" (the states the artwork has), in the current look, with its title at
// pixelSize: white on the green artwork ("btn_pri"), else in the text colour.
void setArtworkButton(QPushButton* button, const QString& image, int pixelSize);

// A line that comes and goes beside content (a status, progress or result line) keeps its room
// while hidden, and a label its line's height while empty, so the content stays where it is.
void keepRoom(QWidget* line);
// Lines that take turns in one place (a job's progress, then its result): laid over each other in
// one cell as high as the highest, its room kept whichever shows or none.
QWidget* onePlace(QWidget* parent, const QList<QWidget*>& lines);
