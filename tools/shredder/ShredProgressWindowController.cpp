/*
 * Shows the dialog that accompanies an erase as four pages of one stack: confirmation, progress,
 * success and failure. It erases nothing itself: the continue and stop buttons call the delegate,
 * and the owner reports back through changeProgressValue, changePassProgress and one of the two
 * result methods. While the progress page is up, reject() does nothing, so the owner has to bring
 * a result page to let the user leave. The menu for the erase level is created on first use and
 * closed by a timer, by a choice or by the pointer leaving it.
 */
#include "tools/shredder/ShredProgressWindowController.h"

#include "tools/shredder/EraseLevel.h"
#include "tools/shredder/ShredWidgets.h"
#include "widgets/AppAppearance.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageLib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Wrapping is on by default; labels that hold one elided line or ready-made lines turn it off
// again.
QLabel* makeLabel(const QString& text, int pixelSize, const QString& color, QWidget* parent)
{
    QLabel* label = toneLabel(text, pixelSize, color, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

ShredProgressWindowController::ShredProgressWindowController(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_title(makeLabel(QString(), 13, "{secondary}", this)), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("ShredProgressWindowController"));
    setWindowTitle(QStringLiteral("文件擦除"));
    setFixedSize(460, 270);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFixedHeight(28);
    auto* layout = new QVBoxLayout(this);
    // The margin of 1 leaves room for the frame line. With the title's height of 28 it also gives
    // the 29 pixels that paintEvent fills as the title strip.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_stack, 1);

    // Confirmation.
    m_makeSureView = new QWidget(m_stack);
    {
        auto* v = new QVBoxLayout(m_makeSureView);
        v->setContentsMargins(28, 8, 28, 20);
        auto* top = new QHBoxLayout;
        auto* art = new QLabel(m_makeSureView);
        art->setPixmap(ImageLib::pixmap(QStringLiteral("shredder"), {56, 56}, devicePixelRatioF()));
        top->addWidget(art, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->addWidget(makeLabel(QStringLiteral("确定要擦除所选项目吗？"), 16, "{text}", m_makeSureView));
        m_summary = makeLabel(QString(), 12, "{text}", m_makeSureView);
        m_summary->setObjectName(QStringLiteral("summary"));
        // Takes no room until setSummary gets a text that is not empty.
        m_summary->hide();
        texts->addWidget(m_summary);
        texts->addWidget(makeLabel(QStringLiteral("擦除会多次覆盖文件内容后再删除，擦除后的文件无法恢复。"),
                                   12, "{secondary}", m_makeSureView));
        auto* level = new QHBoxLayout;
        level->addWidget(makeLabel(QStringLiteral("擦除级别："), 12, "{secondary}", m_makeSureView));
        m_formatTypeText = makeLabel(QString(), 12, "{text}", m_makeSureView);
        m_formatTypeText->setObjectName(QStringLiteral("formatTypeText"));
        m_formatTypeText->setWordWrap(false);
        level->addWidget(m_formatTypeText);
        m_levelButton = new QPushButton(QStringLiteral("更改"), m_makeSureView);
        m_levelButton->setObjectName(QStringLiteral("levelButton"));
        m_levelButton->setFlat(true);
        m_levelButton->setCursor(Qt::PointingHandCursor);
        AppAppearance::setSheet(m_levelButton,
                                QStringLiteral("QPushButton { color: {accent-text}; border: none; }"));
        level->addWidget(m_levelButton);
        level->addStretch(1);
        texts->addLayout(level);
        m_mediumWarning = makeLabel(QString(), 12, "{warning}", m_makeSureView);
        m_mediumWarning->setObjectName(QStringLiteral("mediumWarning"));
        m_mediumWarning->hide();
        texts->addWidget(m_mediumWarning);
        top->addLayout(texts, 1);
        v->addLayout(top);
        v->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        m_cancel = ShredWidgets::secondaryButton(QStringLiteral("取消"), m_makeSureView);
        m_continue = ShredWidgets::primaryButton(QStringLiteral("继续"), m_makeSureView);
        buttons->addWidget(m_cancel);
        buttons->addWidget(m_continue);
        v->addLayout(buttons);
    }

    // Progress.
    m_progressBlowView = new QWidget(m_stack);
    {
        auto* v = new QVBoxLayout(m_progressBlowView);
        v->setContentsMargins(32, 16, 32, 20);
        m_shredNodeLabel = makeLabel(QStringLiteral("正在擦除，请稍候…"), 15, "{text}", m_progressBlowView);
        m_cancelNodeLabel = makeLabel(QStringLiteral("正在停止擦除，当前项目完成后即停止…"), 15, "{text}",
                                      m_progressBlowView);
        m_cancelNodeLabel->hide();
        m_progress = new QProgressBar(m_progressBlowView);
        m_progress->setObjectName(QStringLiteral("progressBar"));
        m_progress->setRange(0, 100);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(8);
        AppAppearance::setSheet(
            m_progress,
            QStringLiteral("QProgressBar { background: {track}; border: none; border-radius: 4px; }"
                           "QProgressBar::chunk { background: {accent-fill}; border-radius: 4px; }"));
        m_pathLabel = makeLabel(QString(), 11, "{quiet}", m_progressBlowView);
        m_pathLabel->setWordWrap(false);
        // Lets the layout make the label narrower than its text, so a long path does not press
        // against the fixed window width.
        m_pathLabel->setMinimumWidth(1);
        m_passLabel = makeLabel(QString(), 11, "{secondary}", m_progressBlowView);
        m_passLabel->setObjectName(QStringLiteral("passLabel"));
        m_passLabel->setWordWrap(false);
        m_passLabel->hide();
        // The bar stays where it is while lines come and go around it.
        keepRoom(m_pathLabel);
        keepRoom(m_passLabel);
        m_stop = ShredWidgets::secondaryButton(QStringLiteral("停止"), m_progressBlowView);
        m_stop->setObjectName(QStringLiteral("stopButton"));
        v->addStretch(1);
        v->addWidget(onePlace(m_progressBlowView, {m_shredNodeLabel, m_cancelNodeLabel}));
        v->addSpacing(10);
        v->addWidget(m_progress);
        v->addWidget(m_pathLabel);
        v->addWidget(m_passLabel);
        v->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_stop);
        v->addLayout(buttons);
    }

    // The result labels start with the dialog as parent and move to their page in makeResultView.
    // The members keep pointing to them, so the texts can be filled in later.
    m_successText = makeLabel(QStringLiteral("擦除完成，所选项目已被安全擦除。"), 15, "{text}", this);
    m_successFreed = makeLabel(QString(), 12, "{accent-text}", this);
    m_successBlowView = makeResultView(QStringLiteral("shred_done"), m_successText, m_successFreed);
    m_failedNodeLable = makeLabel(QString(), 15, "{text}", this);
    m_failedItems = makeLabel(QString(), 11, "{quiet}", this);
    m_failFreed = makeLabel(QString(), 12, "{accent-text}", this);
    m_failBlowView =
        makeResultView(QStringLiteral("shred_fail"), m_failedNodeLable, m_failFreed, m_failedItems);

    // The pages have to be in the stack before showView can make one of them current.
    for (QWidget* w : {m_makeSureView, m_progressBlowView, m_successBlowView, m_failBlowView})
        m_stack->addWidget(w);
    showView(m_makeSureView, false);
    m_title->setText(QStringLiteral("文件擦除"));
    setLevelStr(QString::number(EraseLevel::storedTag()));

    // Single shot: each opening of the menu starts the countdown afresh.
    m_menuCloseTimer.setSingleShot(true);
    m_menuCloseTimer.setInterval(kMenuAutoCloseMs);
    connect(&m_menuCloseTimer, &QTimer::timeout, this, &ShredProgressWindowController::closeMenu);
    connect(m_levelButton, &QPushButton::clicked, this, &ShredProgressWindowController::openMenuAction);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this, &ShredProgressWindowController::beginToDelete);
    connect(m_stop, &QPushButton::clicked, this, &ShredProgressWindowController::stopAction);
}

// Builds a result page around labels the caller has made and takes them over as children. Without
// details the page has just the text and the freed line, which stays hidden until there is
// something to show.
QWidget* ShredProgressWindowController::makeResultView(const QString& image, QLabel* text, QLabel* freed,
                                                       QLabel* details)
{
    auto* view = new QWidget(m_stack);
    text->setParent(view);
    auto* v = new QVBoxLayout(view);
    v->setContentsMargins(32, 12, 32, 20);
    auto* row = new QHBoxLayout;
    auto* art = new QLabel(view);
    art->setPixmap(ImageLib::pixmap(image, {48, 48}, devicePixelRatioF()));
    row->addWidget(art, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(text);
    freed->setParent(view);
    freed->hide();
    texts->addWidget(freed);
    if (details) {
        details->setParent(view);
        // showFailView supplies lines that are already shortened and separated; wrapping would
        // break them a second time.
        details->setWordWrap(false);
        texts->addWidget(details);
    }
    row->addLayout(texts, 1);
    v->addStretch(1);
    v->addLayout(row);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = ShredWidgets::primaryButton(QStringLiteral("确定"), view);
    // showView finds the button by this name, so both result pages must use it.
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    v->addLayout(buttons);
    return view;
}

QWidget* ShredProgressWindowController::currentView() const
{
    return m_stack->currentWidget();
}

void ShredProgressWindowController::showView(QWidget* view, bool withProductTitle)
{
    m_stack->setCurrentWidget(view);
    if (withProductTitle)
        m_title->setText(QStringLiteral("BrindleMac关键"));
    // Searches only inside the page being shown, so m_ok is the button the user can see, and null
    // on the confirmation and progress pages.
    m_ok = view->findChild<QPushButton*>(QStringLiteral("okButton"));
}

void ShredProgressWindowController::setMediumWarning(const QString& text)
{
    m_mediumWarning->setText(text);
    m_mediumWarning->setVisible(!text.isEmpty());
}

void ShredProgressWindowController::setSummary(const QString& text)
{
    m_summary->setText(text);
    m_summary->setVisible(!text.isEmpty());
}

void ShredProgressWindowController::setLevelStr(const QString& tagText)
{
    bool ok = false;
    // A text that is not a number falls back to the label of tag 0.
    const int tag = tagText.toInt(&ok);
    m_formatTypeText->setText(EraseLevel::label(ok ? tag : 0));
}

void ShredProgressWindowController::beginToDelete()
{
    closeMenu();
    m_progress->setValue(10);
    // The page is switched before the delegate is called. If the delegate reported progress or a
    // result at once, a later switch would cover it.
    showView(m_progressBlowView, true);
    if (m_delegate)
        m_delegate->doDeleteButtonClick();
}

void ShredProgressWindowController::stopAction()
{
    // Only the texts change; the progress page stays until the owner shows a result, because the
    // current item may still be finishing.
    m_shredNodeLabel->hide();
    m_pathLabel->hide();
    m_passLabel->hide();
    m_cancelNodeLabel->show();
    // Blocks a second stop request and also serves as the mark by which changePassProgress knows
    // that a stop is under way.
    m_stop->setEnabled(false);
    if (m_delegate)
        m_delegate->cancelShred();
}

void ShredProgressWindowController::changeProgressValue(int percent, const QString& path)
{
    // Values outside the bar's range are pulled to its ends, so 130 shows as 100.
    m_progress->setValue(qBound(0, percent, 100));
    // Shortening in the middle keeps both the start of the path and the file name visible; the
    // tooltip has the whole path.
    m_pathLabel->setText(m_pathLabel->fontMetrics().elidedText(path, Qt::ElideMiddle, m_pathLabel->width()));
    m_pathLabel->setToolTip(path);
    // A new entry: its passes are reported afresh (entries without srm have none).
    m_passLabel->clear();
}

void ShredProgressWindowController::changePassProgress(int pass, int passes, int percent)
{
    // Reports already on their way may arrive after the stop; without this test they would bring
    // back the label that stopAction has hidden.
    if (!m_stop->isEnabled())
        return; // stopping
    m_passLabel->setText(QStringLiteral("当前文件：第%1遍（共%2遍），已完成%3%")
                             .arg(pass)
                             .arg(passes)
                             .arg(qBound(0, percent, 100)));
    m_passLabel->show();
}

void ShredProgressWindowController::showSeccView(const QString& freed)
{
    m_successFreed->setText(freed);
    m_successFreed->setVisible(!freed.isEmpty());
    showView(m_successBlowView, true);
}

// The labels are filled and shown or hidden before the page is switched, so no earlier content
// appears on it.
void ShredProgressWindowController::showFailView(const QString& note, const QStringList& failedItems,
                                                 const QString& freed)
{
    m_failFreed->setText(freed);
    m_failFreed->setVisible(!freed.isEmpty());
    m_failedNodeLable->setText(note);
    QStringList lines;
    const int shown = 3;
    for (int i = 0; i < failedItems.size() && i < shown; ++i)
        lines << m_failedItems->fontMetrics().elidedText(failedItems[i], Qt::ElideMiddle, 320);
    // The number is the total, not the remainder: with five failures, three names are followed by
    // a line that says 5.
    if (failedItems.size() > shown)
        lines << QStringLiteral("……共 %1 项未能擦除").arg(failedItems.size());
    m_failedItems->setText(lines.join(QLatin1Char('\n')));
    m_failedItems->setVisible(!lines.isEmpty());
    showView(m_failBlowView, true);
}

void ShredProgressWindowController::openMenuAction()
{
    if (m_menu && m_menu->isVisible())
        return;
    // Made once and reused. The dialog is its parent, so it is destroyed together with it, and it
    // reports choices and pointer movement back here.
    if (!m_menu) {
        m_menu = new FormatLTypeViewController(this);
        m_menu->setDelegate(this);
    }
    // Anchored 260 right of and 82 above the content's bottom-left corner.
    const QPoint anchor = mapToGlobal(QPoint(260, height() - 82));
    // Subtracting the menu's height puts its bottom edge on the anchor. The dialog is 270 high, so
    // the anchor lies at 188, and a menu 100 high would begin at 88 and open upwards.
    m_menu->move(anchor - QPoint(0, m_menu->height()));
    m_menu->show();
    // Closes a menu that the pointer never enters.
    m_menuCloseTimer.start();
}

void ShredProgressWindowController::closeMenu()
{
    m_menuCloseTimer.stop();
    if (m_menu)
        m_menu->hide();
}

void ShredProgressWindowController::selectFormatbyType(int tag)
{
    // A tag outside the known levels leaves the text as it is, but the menu closes either way.
    if (tag >= 0 && tag < EraseLevel::kCount)
        setLevelStr(QString::number(tag));
    closeMenu();
}

// While the pointer is inside, the countdown is off and the menu stays open; leaving closes it at
// once instead of restarting the timer.
void ShredProgressWindowController::mouseEixtView(bool exited)
{
    if (exited)
        closeMenu();
    else
        m_menuCloseTimer.stop();
}

// QDialog also calls this for the Escape key, so the test below covers more than the cancel
// button.
void ShredProgressWindowController::reject()
{
    // A running erase ends through "停止" only.
    if (currentView() == m_progressBlowView)
        return;
    closeMenu();
    QDialog::reject();
}

void ShredProgressWindowController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppAppearance::color(AppAppearance::Tone::Surface));
    // Painted after the surface and before the outline, so the strip lies on the one and does not
    // cover the other.
    p.fillRect(QRect(0, 0, width(), 29), AppAppearance::color(AppAppearance::Tone::Panel));
    p.setPen(AppAppearance::color(AppAppearance::Tone::Line));
    // With a one-pixel pen, drawRect reaches one pixel past the rectangle's width and height.
    // Taking 1 off each keeps the right and bottom lines inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShredProgressWindowController::mousePressEvent(QMouseEvent* event)
{
    // The frameless window has no system title bar to drag, so the dialog moves itself. The
    // distance from its corner to the pointer is remembered here.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void ShredProgressWindowController::mouseMoveEvent(QMouseEvent* event)
{
    // Keeps that distance: a window at (100, 100) pressed at (150, 120) has the offset (50, 20),
    // and a pointer at (170, 140) moves it to (120, 120).
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}
