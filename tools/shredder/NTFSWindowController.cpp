/*
 * Tells the user that items on an NTFS disk were not added, and offers a link to support. The
 * dialog paints its own background and title strip, and the layout leaves room for that strip. The
 * button accepts the dialog; the link leaves it open.
 */
#include "tools/shredder/NTFSWindowController.h"

#include "common/StringMessage.h"
#include "platform/Platform.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

NTFSWindowController::NTFSWindowController(QWidget* parent)
    : QDialog(parent), m_ok(new QPushButton(QStringLiteral("好的"), this)), m_link(new QLabel(this))
{
    setObjectName(QStringLiteral("NTFSWindowController"));
    setWindowTitle(QStringLiteral("提示"));
    setModal(true);
    setFixedSize(400, 190);
    auto* text = new QLabel(
        QStringLiteral("所选项目位于 NTFS 格式的磁盘上，文件擦除暂不支持这类磁盘，未添加任何项目。"), this);
    text->setWordWrap(true);
    QFont f = text->font();
    f.setPixelSize(14);
    text->setFont(f);
    AppAppearance::setSheet(text, QStringLiteral("color: {text};"));
    // The href is only a placeholder: the label does not open links itself but emits
    // linkActivated, and openSupportPage looks up the real address.
    m_link->setText(QStringLiteral("<a href=\"support\">需要帮助？联系技术支持</a>"));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_link->setCursor(Qt::PointingHandCursor);
    m_ok->setObjectName(QStringLiteral("okButton"));
    AppAppearance::setSheet(
        m_ok, QStringLiteral("QPushButton { background: {accent-fill}; color: {on-accent}; border: none;"
                             " border-radius: 4px; padding: 6px 22px; }"));

    auto* layout = new QVBoxLayout(this);
    // The top margin clears the 30 pixel title strip and leaves 14 pixels above the text; change
    // it together with the strip height in paintEvent.
    layout->setContentsMargins(24, 44, 24, 18);
    layout->addWidget(text);
    layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_link);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    layout->addLayout(bottom);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_link, &QLabel::linkActivated, this, &NTFSWindowController::openSupportPage);
}

void NTFSWindowController::openSupportPage()
{
    const QString url = LocalizedLinks::GetUrl(QStringLiteral("SupportTeam"));
    // Without an address for this key the click does nothing.
    if (!url.isEmpty())
        platform::current().workspace().openUrl(QUrl(url));
}

void NTFSWindowController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The order matters: the fill covers the whole dialog, the strip goes over it and the title
    // over the strip.
    p.fillRect(rect(), AppAppearance::color(AppAppearance::Tone::Surface));
    // The pixmap is requested for the screen's pixel ratio, which keeps the strip sharp on dense
    // displays.
    p.drawPixmap(QRect(0, 0, width(), 30),
                 ImageLib::pixmap(QStringLiteral("bg_title_bar"), {width(), 30}, devicePixelRatioF()));
    p.setPen(AppAppearance::color(AppAppearance::Tone::Secondary));
    p.drawText(QRect(0, 0, width(), 30), Qt::AlignCenter, QStringLiteral("提示"));
}
