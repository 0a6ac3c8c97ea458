#include "widgets/ImageLib.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace ImageLib {
namespace {
bool g_dark = false; // UI thread

// Renders the artwork of a name in the look current at paint time, so an icon made once (a
// model's check boxes, a button's arrow) follows a change of look without being made again.
class ArtworkEngine : public QIconEngine {
public:
    explicit ArtworkEngine(QString name) : m_name(std::move(name)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const QString path = resourcePath(m_name);
        const QString key = QStringLiteral("artwork:%1:%2x%3:%4")
                                .arg(path)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(mode == QIcon::Disabled ? 1 : 0);
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        pm = ImageLib::pixmap(m_name, size);
        // A selected or active row shows the artwork as it is; only disabled is drawn greyed.
        if (mode == QIcon::Disabled && !pm.isNull() && qApp) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // Scalable: the sizes a window or tray icon is handed to the desktop in.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    }
    QIconEngine* clone() const override { return new ArtworkEngine(m_name); }
    QString key() const override { return QStringLiteral("brindle-artwork"); }

private:
    QString m_name;
};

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
    return exists(imageName) ? QIcon(new ArtworkEngine(imageName)) : QIcon();
}

} // namespace ImageLib
