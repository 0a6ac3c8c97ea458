/*
 * Turns a folder dragged onto the widget into a folderDropped signal and paints the dashed target
 * with its icon and hint. A drag that carries URLs is let in; folderOf() decides at the drop
 * whether something is emitted.
 */
#include "tools/duplicates/DuplicateDropArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

DuplicateDropArea::DuplicateDropArea(QWidget* parent) : QFrame(parent)
{
    setAcceptDrops(true);
    setMinimumSize(360, 170);
}

QString DuplicateDropArea::folderOf(const QList<QUrl>& urls)
{
    // Remote URLs, an empty list and paths that are no folder all give an empty string, which
    // dropEvent() takes as nothing to do.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isDir() ? path : QString();
}

void DuplicateDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DuplicateDropArea::dropEvent(QDropEvent* event)
{
    const QString folder = folderOf(event->mimeData()->urls());
    if (folder.isEmpty())
        return;
    event->acceptProposedAction();
    emit folderDropped(folder);
}

void DuplicateDropArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1.5 wide pen is centred on the outline, so the inset keeps its outer half inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPen pen(QColor(0x66, 0x66, 0x66));
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(1.5);
    p.setPen(pen);
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(r, 10, 10);
    // A folder with an arrow into it.
    const QPointF c(r.center().x(), r.top() + r.height() * 0.42);
    // Offsets are relative to c: at the minimum height of 170 the inset frame is 166 high and c.y
    // is 2 + 69.72 = 71.72. The folder ends 20 below c and the text starts at 30.
    QPainterPath folder;
    folder.moveTo(c + QPointF(-28, -14));
    folder.lineTo(c + QPointF(-10, -14));
    folder.lineTo(c + QPointF(-4, -8));
    folder.lineTo(c + QPointF(28, -8));
    folder.lineTo(c + QPointF(28, 20));
    folder.lineTo(c + QPointF(-28, 20));
    folder.closeSubpath();
    p.setPen(QPen(QColor(0x4E, 0xBB, 0x47), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(folder);
    p.drawLine(c + QPointF(0, -2), c + QPointF(0, 12));
    p.drawLine(c + QPointF(-6, 6), c + QPointF(0, 12));
    p.drawLine(c + QPointF(6, 6), c + QPointF(0, 12));
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(QColor(0x66, 0x66, 0x66));
    p.drawText(QRectF(r.left(), c.y() + 30, r.width(), 24), Qt::AlignCenter,
               QStringLiteral("将文件夹拖到这里"));
}
