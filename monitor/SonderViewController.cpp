/*
 * Converts between the slider's 0..100 and the master volume's 0..1. showVolume carries the
 * device's state to the widgets; sliderMoved and muteClicked carry the user's choice to the
 * device, and each of the three also picks the icon.
 */
#include "monitor/SonderViewController.h"

#include "monitor/MasterVolume.h"
#include "widgets/BarSlider.h"
#include "widgets/ImageButton.h"

#include <QVBoxLayout>

namespace {
constexpr float kMuted = 0.001f;
}

SonderViewController::SonderViewController(QWidget* parent)
    : QWidget(parent), m_slider(new BarSlider(0, 100, 0.85, this)),
      m_muteBut(new ImageButton(QStringLiteral("ic_volume"), QSize(18, 18), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(4);
    layout->addWidget(m_slider, 0, Qt::AlignHCenter);
    layout->addWidget(m_muteBut, 0, Qt::AlignHCenter);
    connect(m_slider, &BarSlider::moved, this, &SonderViewController::sliderMoved);
    connect(m_muteBut, &ImageButton::clicked, this, &SonderViewController::muteClicked);
}

void SonderViewController::showVolume()
{
    double v = double(getMasterVolume()) * 100;
    // Less than one percent counts as silent: a volume of 0.004 gives 0.4, shown as 0 with the
    // disabled icon.
    if (v < 1)
        v = 0;
    m_muteBut->setImageName(v == 0 ? QStringLiteral("ic_volume_disable") : QStringLiteral("ic_volume"));
    m_slider->setValue(v);
}

void SonderViewController::sliderMoved(double s)
{
    float volume = float(s / 100);
    if (volume == 0)
        volume = kMuted;
    setMasterVolume(volume);
    // The equality is exact for a slider at 0, because volume was then assigned from this same
    // constant.
    m_muteBut->setImageName(volume == kMuted ? QStringLiteral("ic_volume_disable")
                                             : QStringLiteral("ic_volume"));
}

void SonderViewController::muteClicked()
{
    setMasterVolume(kMuted);
    m_slider->setValue(kMuted);
    m_muteBut->setImageName(QStringLiteral("ic_volume_disable"));
}
