#include "app/MainWindow.h"

#include "widgets/AppAppearance.h"
#include "widgets/ImageView.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    // The palette's window colour: white, or the dark look's (a Base role would turn every label's
    // text role to Text and lose the colours screens set on WindowText).

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new ImageView(QStringLiteral("bg_top"), central); // the title band
    m_titleBar->setFixedHeight(kTitleBarHeight);
    auto* titleLayout = new QVBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    AppAppearance::setSheet(m_titleLabel, QStringLiteral("color: palette(text);"));
    titleLayout->addWidget(m_titleLabel);
    layout->addWidget(m_titleBar);

    m_content = new QWidget(central);
    m_content->setObjectName(QStringLiteral("contentView"));
    layout->addWidget(m_content, 1);
    setCentralWidget(central);
    setFixedSize(kWidth, kHeight);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeHandler && !m_closeHandler()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
