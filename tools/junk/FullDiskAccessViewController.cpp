/*
 * Builds a fixed-size, frameless modal dialog that draws its own title bar and border and does its
 * own dragging. The content sits in a vertical layout below the painted bar, while the close
 * button is placed by hand on it. Closing goes through QDialog::reject; the settings button calls
 * openSetView and leaves the dialog open. Mouse presses record the state that later mouse moves
 * use to drag the window.
 */
#include "tools/junk/FullDiskAccessViewController.h"

#include "common/CommUti.h"
#include "platform/Platform.h"
#include "widgets/AppAppearance.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

FullDiskAccessViewController::FullDiskAccessViewController(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FullDiskAccessViewController"));
    // Without a system frame there is no native title bar, which is why paintEvent and the two
    // mouse handlers supply one.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(460, 300);

    closeButton = new QPushButton(QStringLiteral("×"), this);
    closeButton->setGeometry(6, 3, 16, 16);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setToolTip(QStringLiteral("关闭"));
    AppAppearance::setSheet(
        closeButton,
        QStringLiteral("QPushButton { color: {secondary}; background: transparent; border: none; "
                       "font-size: 14px; } QPushButton:hover { color: {danger}; }"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* v = new QVBoxLayout(this);
    // The top margin is 22 + 20 = 42 pixels, which keeps the layout clear of the title bar; the
    // layout knows nothing of that painted strip.
    v->setContentsMargins(32, kTitleBarHeight + 20, 32, 24);
    v->setSpacing(12);
    auto* icon = new ImageView(QStringLiteral("icon_junk_cleaner"), this);
    icon->setFixedSize(64, 64);
    v->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("需要“完全磁盘访问权限”"), this);
    title->setFont(pixelFont(CommUti::getBoldFontName(), 16));
    AppAppearance::setSheet(title, QStringLiteral("color: {text};"));
    v->addWidget(title, 0, Qt::AlignHCenter);
    auto* text = new QLabel(
        QStringLiteral("为了扫描邮件附件、废纸篓等受保护的文件夹，请在“系统偏好设置 > 安全性与隐私 > "
                       "隐私 > 完全磁盘访问权限”中勾选BrindleMac管家，然后重新扫描。"),
        this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(pixelFont(CommUti::getRegularFontName(), 13));
    AppAppearance::setSheet(text, QStringLiteral("color: {secondary};"));
    v->addWidget(text);
    // Takes up the spare height of the fixed window, so the button added later rests at the bottom
    // margin.
    v->addStretch(1);
    settingsButton = new QPushButton(QStringLiteral("打开系统偏好设置"), this);
    // The 18-pixel corner radius in the sheet is half of this height and gives the button round
    // ends; change the two together.
    settingsButton->setFixedSize(180, 36);
    settingsButton->setCursor(Qt::PointingHandCursor);
    settingsButton->setFont(pixelFont(CommUti::getRegularFontName(), 14));
    AppAppearance::setSheet(settingsButton,
                            QStringLiteral("QPushButton { color: {on-accent}; background: {accent-fill}; "
                                           "border: none; border-radius: 18px; }"
                                           "QPushButton:pressed { background: {accent-pressed}; }"));
    connect(settingsButton, &QPushButton::clicked, this, &FullDiskAccessViewController::openSetView);
    v->addWidget(settingsButton, 0, Qt::AlignHCenter);

    // Centred on the screen of its parent (or the primary one).
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Relies on the fixed size set above: rect().center() is (229, 149) for 460 x 300, and
    // subtracting it turns the screen's centre into the window's top-left corner. With no screen
    // the position is left alone.
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void FullDiskAccessViewController::openSetView()
{
    // At 1013 or below the click has no effect; 1014 is the first value that opens the settings.
    if (CommUti::getSystemVersion() > 1013)
        platform::current().junkCleanup().openFullDiskAccessSettings();
}

void FullDiskAccessViewController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The surface goes first because later fills cover earlier ones; the bar, its dividing line
    // and the border are drawn over it.
    p.fillRect(rect(), AppAppearance::color(AppAppearance::Tone::Surface));
    p.fillRect(QRect(0, 0, width(), kTitleBarHeight), AppAppearance::color(AppAppearance::Tone::Panel));
    p.setPen(AppAppearance::color(AppAppearance::Tone::Line));
    p.drawLine(0, kTitleBarHeight - 1, width(), kTitleBarHeight - 1);
    // A one-pixel pen draws a rectangle's right and bottom edges just outside its size, so it is
    // shrunk by one to keep them visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FullDiskAccessViewController::mousePressEvent(QMouseEvent* event)
{
    // Any press outside the bar or with another button turns dragging off. No release handler is
    // needed: without mouse tracking, Qt sends move events only while a button is held.
    m_dragging = event->button() == Qt::LeftButton && event->position().y() < kTitleBarHeight;
    // Keeps the grabbed point under the pointer. With the window at (400, 290) and a press at
    // (500, 300) the offset is (100, 10), so a move to (520, 310) puts the window at (420, 300).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void FullDiskAccessViewController::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}
