/*
 * Builds the parts the disk dialogs share: a modal frame of fixed size, a title, a message and
 * artwork buttons. The two labels join the vertical body in the order they are added, whereas a
 * button is only created, and the caller has to put it into a layout.
 */
#include "tools/disk/DiskDialog.h"

#include "widgets/AppAppearance.h"
#include "widgets/GuiUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DiskDialog::DiskDialog(const QString& objectName, QSize size, QWidget* parent)
    : QDialog(parent), m_body(new QVBoxLayout(this))
{
    setObjectName(objectName);
    setModal(true);
    setFixedSize(size);
    setAutoFillBackground(true); // the window colour of the look
    m_body->setContentsMargins(24, 20, 24, 18);
    m_body->setSpacing(12);
}

QLabel* DiskDialog::addTitle(const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QStringLiteral("title"));
    QFont f = l->font();
    f.setPixelSize(15);
    f.setBold(true);
    l->setFont(f);
    // The dialog can't grow with its text, so long titles wrap.
    l->setWordWrap(true);
    AppAppearance::setTextTone(l, AppAppearance::Tone::Text);
    m_body->addWidget(l);
    return l;
}

QLabel* DiskDialog::addMessage(const QString& text)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QStringLiteral("message"));
    QFont f = l->font();
    f.setPixelSize(13);
    l->setFont(f);
    l->setWordWrap(true);
    AppAppearance::setTextTone(l, AppAppearance::Tone::Secondary);
    m_body->addWidget(l);
    return l;
}

QPushButton* DiskDialog::makeButton(const QString& title, const QString& artwork, const char* objectName)
{
    // Owned by the dialog from the start, so it is freed even if never laid out.
    auto* b = new QPushButton(title, this);
    b->setObjectName(QLatin1String(objectName));
    b->setFixedHeight(30);
    b->setMinimumWidth(84);
    b->setCursor(Qt::PointingHandCursor);
    setArtworkButton(b, artwork, 13);
    return b;
}
