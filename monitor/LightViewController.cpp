/*
 * Reads and sets the screen brightness through a helper program. A read runs the program on a pool
 * worker, parses its output and queues the result back to the UI thread, where it sets the slider.
 * A write starts the same program detached, with the value as its only argument, and waits for
 * nothing.
 */
#include "monitor/LightViewController.h"

#include "base/WorkPool.h"
#include "monitor/BrightnessListing.h"
#include "platform/Platform.h"
#include "widgets/BarSlider.h"
#include "widgets/ImageButton.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QThreadPool>
#include <QVBoxLayout>

LightViewController::LightViewController(QWidget* parent)
    : QWidget(parent), m_slider(new BarSlider(0, 1, 85, this)),
      m_offBut(new ImageButton(QStringLiteral("ic_light_off"), QSize(18, 18), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(4);
    layout->addWidget(m_slider, 0, Qt::AlignHCenter);
    layout->addWidget(m_offBut, 0, Qt::AlignHCenter);
    m_slider->setValue(0.5); // until the reading lands, or when there is none
    connect(m_slider, &BarSlider::moved, this, &LightViewController::sliderMoved);
    connect(m_offBut, &ImageButton::clicked, this, &LightViewController::offClicked);
}

QString LightViewController::program()
{
    return platform::current().resources().pathForResource(QStringLiteral("brightness"), QString());
}

void LightViewController::readBrightness()
{
    const QString brightness = program();
    // The pop-up may be deleted while the helper runs, so the task carries a guarded pointer and
    // tests it only in the queued call, on the UI thread.
    QPointer<LightViewController> self(this);
    longWorkPool()->start([brightness, self] {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(brightness, {QStringLiteral("-l")});
        QString text;
        if (process.waitForStarted()) {
            // Gives the helper end-of-file on its input, so it cannot sit waiting for some.
            process.closeWriteChannel();
            if (!process.waitForFinished(10000)) { // a hung helper must not hold a worker for good
                process.kill();
                // Lets the killed process finish before its output is read and the QProcess is
                // destroyed.
                process.waitForFinished();
            }
            text = QString::fromUtf8(process.readAll());
        }
        // If the program did not start, text is still empty here and the signal below is sent all
        // the same.
        const std::optional<double> reading = brightnessFromListing(text);
        QMetaObject::invokeMethod(
            qApp,
            [self, reading] {
                if (!self)
                    return;
                if (reading)
                    self->m_slider->setValue(*reading);
                emit self->brightnessRead();
            },
            Qt::QueuedConnection);
    });
}

void LightViewController::setBrightness(double value)
{
    // Six decimals with a point whatever the locale: 0.5 is passed as "0.500000".
    QProcess::startDetached(program(), {QString::asprintf("%f", value)});
}

void LightViewController::sliderMoved(double value)
{
    setBrightness(value);
}

void LightViewController::offClicked()
{
    m_slider->setValue(0);
    setBrightness(0);
}
