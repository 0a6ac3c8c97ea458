/*
 * Draws one row of a disk list, either as a section header or as a volume with its details. The
 * constructor builds the widgets for both forms once, and showHeader() or showVolume() then
 * switches between them by hiding and showing, so one cell can be reused for different rows. The
 * row of action buttons appears only on a selected volume. The cell acts on nothing itself: clicks
 * leave it as the signals pressed() and buttonClicked().
 */
#include "tools/disk/DiskCellView.h"

#include "widgets/AppAppearance.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageLib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* textField(const char* name, int px, AppAppearance::Tone tone, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    AppAppearance::setTextTone(l, tone);
    return l;
}

} // namespace

// The order is significant: the constructor pairs each identifier with the title at the same
// index, so a change here needs the same change there.
const QStringList& DiskCellView::buttonIdentifiers()
{
    static const QStringList ids{QStringLiteral("rename"), QStringLiteral("format"),
                                 QStringLiteral("eject"),  QStringLiteral("open"),
                                 QStringLiteral("mount"),  QStringLiteral("firstaid")};
    return ids;
}

DiskCellView::DiskCellView(QWidget* parent)
    : QWidget(parent), m_header(textField("Type", 13, AppAppearance::Tone::Quiet, this)),
      m_icon(new QLabel(this)), m_name(textField("name", 14, AppAppearance::Tone::Text, this)),
      m_type(textField("type", 12, AppAppearance::Tone::Quiet, this)),
      m_size(textField("size", 12, AppAppearance::Tone::Secondary, this)), m_buttonRow(new QWidget(this))
{
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setFixedSize(32, 32);
    m_name->setMinimumWidth(80);
    m_type->setFixedWidth(120);
    m_size->setFixedWidth(190);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Rich text lets showVolume() style part of the string, and obliges it to escape whatever it
    // puts in.
    m_size->setTextFormat(Qt::RichText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(m_header);
    line->addWidget(m_icon);
    line->addWidget(m_name, 1);
    line->addWidget(m_type);
    line->addWidget(m_size);
    auto* top = new QWidget(this);
    top->setFixedHeight(44);
    top->setLayout(line);
    line->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);

    auto* buttons = new QHBoxLayout(m_buttonRow);
    // The left margin of 44 is the icon's 32 plus the spacing of 12, which lines the buttons up
    // with the volume name.
    buttons->setContentsMargins(44, 0, 0, 10);
    buttons->setSpacing(10);
    const QStringList titles{QStringLiteral("重命名"), QStringLiteral("格式化"), QStringLiteral("安全弹出"),
                             QStringLiteral("打开"),   QStringLiteral("卸载"),   QStringLiteral("急救")};
    for (int i = 0; i < buttonIdentifiers().size(); ++i) {
        const QString& id = buttonIdentifiers()[i];
        auto* b = new QPushButton(titles[i], m_buttonRow);
        b->setObjectName(id);
        b->setFixedSize(80, 26);
        b->setCursor(Qt::PointingHandCursor);
        setArtworkButton(b, QStringLiteral("btn_format"), 12);
        // The lambda captures a copy of the identifier, so the signal does not depend on the
        // loop's reference.
        connect(b, &QPushButton::clicked, this, [this, id] { emit buttonClicked(id); });
        buttons->addWidget(b);
        m_buttons.insert(id, b);
    }
    buttons->addStretch(1);
    layout->addWidget(m_buttonRow);
    layout->addStretch(1);
}

// Matching is case-sensitive: "Type" is the header label and "type" the volume's type column.
// Unknown identifiers give nullptr.
QLabel* DiskCellView::field(const QString& identifier) const
{
    if (identifier == QLatin1String("Type"))
        return m_header;
    if (identifier == QLatin1String("name"))
        return m_name;
    if (identifier == QLatin1String("type"))
        return m_type;
    if (identifier == QLatin1String("size"))
        return m_size;
    if (identifier == QLatin1String("icon"))
        return m_icon;
    return nullptr;
}

void DiskCellView::showHeader(const QString& text)
{
    m_isHeader = true;
    m_selected = false;
    m_header->setText(text);
    m_header->show();
    // Hidden widgets take no room in the layout, so the header text gets the whole line. The casts
    // give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_name),
                       static_cast<QWidget*>(m_type), static_cast<QWidget*>(m_size), m_buttonRow})
        w->hide();
}

void DiskCellView::showVolume(const QString& icon, const QString& name, const QString& type,
                              const QString& freeSize, const QString& size, bool selected)
{
    m_isHeader = false;
    m_selected = selected;
    m_iconName = icon;
    m_header->hide();
    m_icon->setPixmap(ImageLib::pixmap(icon, QSize(32, 32), devicePixelRatioF()));
    m_name->setText(name);
    m_name->setToolTip(name);
    m_type->setText(type);
    // A non-empty freeSize must be the beginning of size, as only its length is used to split the
    // text: "20 GB" with "20 GB / 100 GB" gives a span of "20 GB" followed by " / 100 GB". The cut
    // comes before escaping because escaping can change the length.
    m_type->setToolTip(type);
    // The free part in the 13-point system font.
    if (freeSize.isEmpty())
        m_size->setText(size.toHtmlEscaped());
    else
        m_size->setText(QStringLiteral("<span style=\"font-size:13px\">%1</span>%2")
                            .arg(freeSize.toHtmlEscaped(), size.mid(freeSize.size()).toHtmlEscaped()));
    for (QWidget* w : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_name),
                       static_cast<QWidget*>(m_type), static_cast<QWidget*>(m_size)})
        w->show();
    m_buttonRow->setVisible(selected);
    // The background depends on m_selected, which no child widget repaints for, so the cell asks
    // for its own repaint.
    update();
}

// The base handler leaves the event ignored, so it also travels on to the parent widget. Presses
// on the action buttons are taken by the buttons and do not emit pressed().
void DiskCellView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    emit pressed();
}

void DiskCellView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_selected ? AppAppearance::color(AppAppearance::Tone::Panel)
                                  : AppAppearance::color(AppAppearance::Tone::Surface));
    // Only volume rows get a separator, on the last pixel row and inset by the same 20 pixels as
    // the layout's side margins.
    if (!m_isHeader) {
        p.setPen(AppAppearance::color(AppAppearance::Tone::Line));
        p.drawLine(20, height() - 1, width() - 20, height() - 1);
    }
}
