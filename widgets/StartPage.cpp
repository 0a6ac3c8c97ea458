/*
 * Builds the page once, top to bottom, from the given Content, with the drop hint deciding between
 * a drop area and a plain picture. The layout's own spacing is zero, so each gap is an explicit
 * addSpacing and an omitted part takes its gap with it.
 */
#include "widgets/StartPage.h"

#include "widgets/AppButtons.h"
#include "widgets/DropArea.h"
#include "widgets/ImageView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* text(const QString& s, int pixelSize, QPalette::ColorRole role, QWidget* parent)
{
    auto* l = new QLabel(s, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setForegroundRole(role);
    return l;
}

} // namespace

StartPage::StartPage(const Content& content, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startPage"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(40, 24, 40, 24);
    v->setSpacing(0);
    // Spare height splits 3:4 with the stretch at the end: of 70 spare pixels, 30 go above and 40
    // below, so the content sits slightly high.
    v->addStretch(3);
    if (content.dropHint.isEmpty() && !content.artwork.isEmpty()) {
        auto* art = new ImageView(content.artwork, this);
        art->setFixedSize(128, 128);
        v->addWidget(art, 0, Qt::AlignHCenter);
        v->addSpacing(20);
    }
    QLabel* title = text(content.title, 24, QPalette::WindowText, this);
    title->setObjectName(QStringLiteral("startTitle"));
    v->addWidget(title);
    v->addSpacing(8);
    QLabel* description = text(content.description, 13, QPalette::PlaceholderText, this);
    description->setObjectName(QStringLiteral("startDescription"));
    v->addWidget(description);
    v->addSpacing(28);
    if (!content.dropHint.isEmpty()) {
        // Without a hint m_dropArea stays null, so callers of dropArea() must check it.
        m_dropArea = new DropArea(content.artwork, content.dropHint, this);
        v->addWidget(m_dropArea, 0, Qt::AlignHCenter);
        v->addSpacing(28);
    }
    m_primary = AppButtons::primary(content.buttonText, this);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    v->addWidget(m_primary, 0, Qt::AlignHCenter);
    m_below = new QVBoxLayout;
    m_below->setContentsMargins(0, 0, 0, 0);
    v->addLayout(m_below);
    v->addStretch(4);
}

// The layout makes the page the widget's parent. The primary button stays visible until the caller
// hides it.
void StartPage::addBelow(QWidget* widget)
{
    m_below->addWidget(widget);
}
