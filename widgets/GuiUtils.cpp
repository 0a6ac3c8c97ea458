/*
 * Builds the scaled images, fonts, labels and button looks that screens ask for, and holds layouts
 * still while lines come and go. Tones and button artwork go through AppAppearance and AppStyle;
 * the remaining helpers work on plain Qt objects. onePlace relies on keepRoom for each line it
 * stacks, so a label's font must be final before either is called.
 */
#include "widgets/GuiUtils.h"

#include "widgets/AppAppearance.h"
#include "widgets/AppStyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

QColor getColor(int red, int green, int blue, qreal alpha)
{
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, float(alpha));
}

QImage get120X120BigImage(const QImage& image, bool flipFlag, qreal)
{
    if (image.isNull())
        return {};
    // Proportions are not kept: a 240 x 120 image comes out squeezed to half its width.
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

void setArtworkButton(QPushButton* button, const QString& image, int pixelSize)
{
    QFont f = button->font();
    f.setPixelSize(pixelSize);
    button->setFont(f);
    AppStyle::setButtonLook(button, image == QLatin1String("btn_pri") ? ButtonLook::ArtworkGreen
                                                                      : ButtonLook::Artwork);
    AppStyle::setButtonArtwork(button, image);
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
        // Read before setParent, which hides the widget as part of the move; the state is then put
        // back, so a line the caller hid stays hidden.
        const bool hidden = line->isHidden();
        line->setParent(place);
        line->setVisible(!hidden);
        keepRoom(line);
        grid->addWidget(line, 0, 0);
    }
    return place;
}
