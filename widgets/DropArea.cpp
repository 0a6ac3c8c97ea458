/*
 * A dashed panel that accepts dropped local files and also works as a button by mouse or keyboard.
 * It only reports: paths go out through pathsDropped(), clicks and keys through clicked(). An
 * empty m_artwork selects the small layout with the hint alone, otherwise a picture is drawn above
 * it. The drag handlers keep m_hover, which paintEvent() turns into the highlight.
 */
#include "widgets/DropArea.h"

#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

DropArea::DropArea(const QString& artwork, const QString& hint, QWidget* parent)
    : QFrame(parent), m_artwork(artwork), m_hint(hint)
{
    setObjectName(QStringLiteral("dropArea"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(420, 200);
}

// The delegated constructor runs first, so the name and size set here replace those of the large
// panel.
DropArea::DropArea(const QString& hint, QWidget* parent) : DropArea(QString(), hint, parent)
{
    setObjectName(QStringLiteral("listDropArea"));
    setFixedSize(170, 34);
}

// Keeps the order and leaves out remote URLs, so a mixed drop yields just its local part. An empty
// result is how the drag handlers recognise data they don't take.
QStringList DropArea::localPaths(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            out.append(url.toLocalFile());
    return out;
}

void DropArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = AppAppearance::color(AppAppearance::Tone::Accent);
    const QColor quiet = palette().color(QPalette::PlaceholderText);
    const bool small = m_artwork.isEmpty();
    QPen pen(m_hover || hasFocus() ? green : quiet, small ? 1 : 1.5, Qt::DashLine);
    // Dash lengths count in pen widths: at 1.5 wide the dashes are 9 long with gaps of 6.
    pen.setDashPattern({6, 4});
    p.setPen(pen);
    QColor fill = green;
    fill.setAlpha(m_hover ? 36 : 12);
    p.setBrush(fill);
    // The outline is centred on this rectangle's edge, so without the inset its outer half would
    // be clipped.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawRoundedRect(frame, small ? 6 : 10, small ? 6 : 10);

    QFont f = font();
    if (small) {
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(AppAppearance::color(AppAppearance::Tone::Secondary));
        p.drawText(rect(), Qt::AlignCenter, m_hint);
        return;
    }
    const QSize art(120, 100);
    // In the 420 by 200 panel the picture starts at x = 150 and covers y = 26 to 125, which puts
    // the hint's box at y = 137.
    const QRect artRect(QPoint((width() - art.width()) / 2, 26), art);
    p.drawPixmap(artRect, ImageLib::pixmap(m_artwork, art, devicePixelRatioF()));
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, artRect.bottom() + 12, width(), 24), Qt::AlignCenter, m_hint);
}

void DropArea::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the panel emits nothing, so a press can be cancelled by moving off it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void DropArea::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void DropArea::dragEnterEvent(QDragEnterEvent* event)
{
    // An enter event left unaccepted brings no later leave or drop here, so the highlight must not
    // be switched on before this test.
    if (localPaths(event->mimeData()->urls()).isEmpty())
        return;
    event->acceptProposedAction();
    m_hover = true;
    update();
}

void DropArea::dragLeaveEvent(QDragLeaveEvent*)
{
    m_hover = false;
    update();
}

void DropArea::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the highlight is cleared here, ahead of the
    // early return.
    m_hover = false;
    update();
    const QStringList paths = localPaths(event->mimeData()->urls());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit pathsDropped(paths);
}
