#pragma once
// The app's buttons, one size and look each: the primary action of a page (green), a secondary
// action, and the back control of every page below a tool's first page. Each shows a ring while
// it has the keyboard focus. UI thread.

#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

namespace AppButtons {

constexpr QSize kPrimarySize{140, 40};

QPushButton* primary(const QString& text, QWidget* parent);
QPushButton* secondary(const QString& text, QWidget* parent);
// "返回" with the back arrow, named "backButton".
QPushButton* back(QWidget* parent);

} // namespace AppButtons
