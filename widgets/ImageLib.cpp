#include "widgets/ImageLib.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace ImageLib {

QString resourcePath(const QString& imageName)
{
    QString base = imageName;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    if (base.endsWith(QLatin1String("@2x")) || base.endsWith(QLatin1String("@3x")))
        base.chop(3);
    return QStringLiteral(":/images/") + base + QStringLiteral(".svg");
}

bool exists(const QString& imageName) { return QFile::exists(resourcePath(imageName)); }

QPixmap pixmap(const QString& imageName, const QSize& size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(resourcePath(imageName));
    if (!renderer.isValid() || size.isEmpty())
        return {};
    QPixmap pm(size * devicePixelRatio);
    pm.fill(Qt::transparent);
    {
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon icon(const QString& imageName)
{
    const QString path = resourcePath(imageName);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace ImageLib
