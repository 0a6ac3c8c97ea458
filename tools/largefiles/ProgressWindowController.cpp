/*
 * Builds the modal window shown during a removal and turns its controls into two signals. The
 * caller feeds it through changeProgressValue(), and a value of 100 closes it. Pressing the button
 * only emits stopRemove(), while each way of closing ends in removeEnd().
 */
#include "tools/largefiles/ProgressWindowController.h"

#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ProgressWindowController::ProgressWindowController(QWidget* parent, bool toTrash)
    : QDialog(parent), m_bar(new QProgressBar(this)), m_path(new QLabel(this)),
      m_stop(new QPushButton(QStringLiteral("停止"), this))
{
    setObjectName(QStringLiteral("ProgressWindowController"));
    const QString caption = toTrash ? QStringLiteral("正在移到回收站") : QStringLiteral("正在删除");
    setWindowTitle(caption);
    setModal(true);
    setFixedSize(420, 150);

    auto* title = new QLabel(this);
    title->setPixmap(ImageLib::pixmap(QStringLiteral("large_file"), QSize(28, 28), devicePixelRatioF()));
    auto* captionLabel = new QLabel(caption, this);
    QFont f = captionLabel->font();
    f.setPixelSize(14);
    captionLabel->setFont(f);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    AppAppearance::setSheet(
        m_bar, QStringLiteral("QProgressBar { border: none; background: {track}; border-radius: 4px; }"
                              " QProgressBar::chunk { background: {accent-fill}; border-radius: 4px; }"));
    m_path->setObjectName(QStringLiteral("pathLabel"));
    AppAppearance::setSheet(m_path, QStringLiteral("color: {secondary};"));
    // Paths are arbitrary text, so a name such as "<b>x" must not be read as markup.
    m_path->setTextFormat(Qt::PlainText);
    QFont pf = m_path->font();
    pf.setPixelSize(11);
    m_path->setFont(pf);
    m_stop->setObjectName(QStringLiteral("stopButton"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addWidget(captionLabel, 1);
    layout->addLayout(top);
    layout->addWidget(m_bar);
    layout->addWidget(m_path);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_stop);
    layout->addLayout(buttons);

    connect(m_stop, &QPushButton::clicked, this, [this] {
        // Disabled before the signal goes out, so a second click cannot ask again. The window
        // stays open until progress reaches 100 or it is closed.
        m_stop->setEnabled(false);
        emit stopRemove();
    });
    connect(this, &QDialog::finished, this, &ProgressWindowController::removeEnd);
}

void ProgressWindowController::changeProgressValue(int percent, const QString& path)
{
    m_bar->setValue(percent);
    // Shortened in the middle to keep both ends of the path readable, within 420 - 30 = 390
    // pixels.
    m_path->setText(m_path->fontMetrics().elidedText(path, Qt::ElideMiddle, width() - 30));
    // accept() hides the window, so another report of 100 does not emit removeEnd() a second time.
    if (percent >= 100 && isVisible())
        accept();
}
