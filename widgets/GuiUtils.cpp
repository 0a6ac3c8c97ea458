#include "widgets/GuiUtils.h"

#include "widgets/AppAppearance.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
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

QLabel* toneLabel(const QString& text, int pixelSize, const QString& tone, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    l->setFont(f);
    AppAppearance::setSheet(l, QStringLiteral("color: %1;").arg(tone));
    return l;
}

QString artworkButtonStyle(const QString& image, const QString& textColor, int pixelSize)
{
    QString style = QStringLiteral("QPushButton{border-image:url({art:%1});color:%2;font-size:%3px;"
                                   "padding:0 12px}")
                        .arg(image, textColor)
                        .arg(pixelSize);
    // Later rules win: pressed over hover, disabled over both.
    for (const char* state : {"hover", "press", "disable"}) {
        const QString name = image + QLatin1Char('_') + QLatin1String(state);
        if (!QFile::exists(QStringLiteral(":/images/%1.svg").arg(name)))
            continue;
        const char* pseudo = qstrcmp(state, "press") == 0     ? "pressed"
                             : qstrcmp(state, "disable") == 0 ? "disabled"
                                                              : "hover";
        style +=
            QStringLiteral("QPushButton:%1{border-image:url({art:%2})}").arg(QLatin1String(pseudo), name);
    }
    const bool onGreen = textColor == QLatin1String("{on-accent}");
    style += QStringLiteral("QPushButton:disabled{color:%1}")
                 .arg(onGreen ? QStringLiteral("{on-accent-off}") : QStringLiteral("{faint}"));
    return style;
}

void keepRoom(QWidget* line)
{
    QSizePolicy policy = line->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    line->setSizePolicy(policy);
    if (auto* label = qobject_cast<QLabel*>(line)) {
        // The height of a line of text as the label lays it out; an empty label is lower, and
        // Chinese text, drawn by a fallback font, may be higher than the label's own font.
        const QString text = label->text();
        label->setText(QStringLiteral("已Ag"));
        label->setMinimumHeight(label->sizeHint().height());
        label->setText(text);
    }
}

QWidget* onePlace(QWidget* parent, const QList<QWidget*>& lines)
{
    auto* place = new QWidget(parent);
    auto* grid = new QGridLayout(place);
    grid->setContentsMargins(0, 0, 0, 0);
    for (QWidget* line : lines) {
        const bool hidden = line->isHidden();
        line->setParent(place);
        line->setVisible(!hidden);
        keepRoom(line);
        grid->addWidget(line, 0, 0);
    }
    return place;
}
