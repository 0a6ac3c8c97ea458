/*
 * Paints a dashed drop area in one of two fixed sizes and turns mouse and drag events into two
 * signals. m_hover links the drag handlers to the painting: entering with acceptable data sets it,
 * leaving or dropping clears it, and each change asks for a repaint. The widget does nothing with
 * the paths itself; that is left to whoever receives the signals.
 */
#include "tools/shredder/FileDropView.h"

#include "widgets/ImageLib.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

FileDropView::FileDropView(Size size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setObjectName(size == Size::Large ? QStringLiteral("startDropView") : QStringLiteral("listDropView"));
    if (size == Size::Large)
        setFixedSize(480, 250);
    else
        setFixedSize(170, 34);
}

void FileDropView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x4E, 0xBB, 0x47);
    QPen pen(m_hover ? green : QColor(0xC8, 0xC8, 0xC8), m_size == Size::Large ? 2 : 1, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(m_hover ? QColor(0x4E, 0xBB, 0x47, 20) : QColor(0xFA, 0xFA, 0xFA));
    // Drawn one pixel inside the edge, so that the two-pixel pen of the large area is not cut off
    // by the widget's border.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);

    QFont f = font();
    p.setPen(QColor(0x66, 0x66, 0x66));
    if (m_size == Size::Large) {
        // Centred across the width: at 480 pixels the picture runs from 192 to 288.
        const QRect art(width() / 2 - 48, 40, 96, 96);
        p.drawPixmap(art, ImageLib::pixmap(QStringLiteral("shred_drop"), art.size(), devicePixelRatioF()));
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(QRect(0, 150, width(), 26), Qt::AlignCenter, QStringLiteral("将文件或文件夹拖到这里"));
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(QColor(0x99, 0x99, 0x99));
        p.drawText(QRect(0, 180, width(), 20), Qt::AlignCenter,
                   QStringLiteral("也可以点击这里选择；擦除后的文件无法恢复"));
    } else {
        f.setPixelSize(12);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("拖到这里添加"));
    }
}

void FileDropView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the area cancels the click, as with a button.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void FileDropView::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here Qt delivers no drop. An image that carries no URLs is accepted too
    // and ends as an empty path list.
    if (event->mimeData()->hasUrls() || event->mimeData()->hasImage()) {
        m_hover = true;
        update();
        event->acceptProposedAction();
    }
}

void FileDropView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_hover = false;
    update();
}

void FileDropView::dropEvent(QDropEvent* event)
{
    // A drop arrives in place of a leave event, so the highlight has to be cleared here as well.
    m_hover = false;
    update();
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    // Emitted even when no local path was found, so receivers must cope with an empty list.
    emit pathsDropped(paths);
}
