#include "widgets/ImageLib.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace ImageLib {
namespace {
bool g_dark = false; // UI thread
} // namespace

void setDarkVariants(bool dark)
{
    g_dark = dark;
}
bool darkVariants()
{
    return g_dark;
}

QString resourcePath(const QString& imageName)
{
    QString base = imageName;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        base.truncate(dot);
    if (base.endsWith(QLatin1String("@2x")) || base.endsWith(QLatin1String("@3x")))
        base.chop(3);
    if (g_dark) {
        const QString dark = QStringLiteral(":/images/") + base + QStringLiteral("_dark.svg");
        if (QFile::exists(dark))
            return dark;
    }
    return QStringLiteral(":/images/") + base + QStringLiteral(".svg");
}

bool exists(const QString& imageName)
{
    return QFile::exists(resourcePath(imageName));
}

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
