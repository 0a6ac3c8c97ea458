#include "widgets/GuiUtils.h"

#include <QWidget>

QColor getColor(int red, int green, int blue, qreal alpha)
{
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, float(alpha));
}

QImage get120X120BigImage(const QImage& image, bool flipFlag, qreal)
{
    if (image.isNull())
        return {};
    QImage scaled = image.scaled(120, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return flipFlag ? scaled.mirrored(true, false) : scaled;
}

QFont pixelFont(const QString& family, int pixelSize)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    return f;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    widget->setPalette(pal);
}
