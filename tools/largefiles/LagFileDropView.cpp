/*
 * Paints a dashed, rounded drop area and turns a drag holding a local URL into one folderDropped
 * signal; the enter and drop handlers share one path lookup, so a drag accepted on entry yields a
 * path when dropped.
 */
#include "tools/largefiles/LagFileDropView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

LagFileDropView::LagFileDropView(QWidget* parent) : QFrame(parent)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("dropView"));
}

QString LagFileDropView::firstLocalPath(const QMimeData* data)
{
    // Remote links are skipped: a drag of a web link followed by /data/x gives /data/x, and a null
    // or URL-free drag gives an empty string.
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

void LagFileDropView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!firstLocalPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void LagFileDropView::dropEvent(QDropEvent* event)
{
    const QString path = firstLocalPath(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    emit folderDropped(path);
}

void LagFileDropView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x66, 0x66, 0x66, 140), 1.5, Qt::DashLine);
    pen.setDashPattern({6, 4});
    p.setPen(pen);
    p.setBrush(QColor(0x4E, 0xBB, 0x47, 12));
    // Inset by 1 because half of the 1.5 pen, 0.75, falls outside the outline and would be cut
    // off.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}
