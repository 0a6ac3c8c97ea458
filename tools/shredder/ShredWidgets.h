#pragma once
// The look shared by the shredder's screens: the primary (green) and secondary buttons. UI thread.

#include <QString>

class QPushButton;
class QWidget;

namespace ShredWidgets {

QPushButton* primaryButton(const QString& text, QWidget* parent);
QPushButton* secondaryButton(const QString& text, QWidget* parent);

} // namespace ShredWidgets
