#pragma once
// The look shared by the shredder's screens: text labels and the primary (green) and secondary
// buttons. UI thread.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace ShredWidgets {

QLabel* label(const QString& text, int pixelSize, const QString& color, QWidget* parent);
QPushButton* primaryButton(const QString& text, QWidget* parent);
QPushButton* secondaryButton(const QString& text, QWidget* parent);

} // namespace ShredWidgets
