/*
 * Builds a centred title label on a page widget; the page and the controller are children of the
 * same parent, so the controller keeps only a plain pointer to the page.
 */
#include "app/PlaceholderViewController.h"

#include "widgets/AppAppearance.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

PlaceholderViewController::PlaceholderViewController(int id, const QString& title, const QString& className,
                                                     QWidget* parent)
    : QObject(parent), m_id(id), m_view(new QWidget(parent))
{
    m_view->setObjectName(className);
    auto* layout = new QVBoxLayout(m_view);
    auto* label = new QLabel(title, m_view);
    label->setObjectName(QStringLiteral("titleLabel"));
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    // Pixels rather than points, so the screen's DPI does not change the size.
    f.setPixelSize(22);
    label->setFont(f);
    AppAppearance::setSheet(label, QStringLiteral("color: {secondary};"));
    layout->addWidget(label);
}
