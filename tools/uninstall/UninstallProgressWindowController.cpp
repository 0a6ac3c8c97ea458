/*
 * Shows an uninstall's progress and then its result in one fixed-size dialog with two stacked
 * areas, of which one is hidden at a time. changeProgressValue() drives the bar and the path and
 * swaps the areas once the percentage reaches 100. The two label methods just fill in the end
 * text, so a caller sets that text as well as reporting 100. The button, Escape and the close
 * button all run through done(), which emits ended() once.
 */
#include "tools/uninstall/UninstallProgressWindowController.h"

#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

UninstallProgressWindowController::UninstallProgressWindowController(QWidget* parent)
    : QDialog(parent), m_progressArea(new QWidget(this)), m_endView(new QWidget(this)),
      m_bar(new QProgressBar(m_progressArea)), m_pathLabel(new QLabel(m_progressArea)),
      m_message(new QLabel(m_endView)), m_ok(new QPushButton(QStringLiteral("好的"), m_endView))
{
    setObjectName(QStringLiteral("UninstallProgressWindowController"));
    setWindowTitle(QStringLiteral("软件卸载"));
    setFixedSize(460, 170);

    auto* progress = new QVBoxLayout(m_progressArea);
    auto* title = new QHBoxLayout;
    auto* icon = new QLabel(m_progressArea);
    icon->setPixmap(ImageLib::pixmap(QStringLiteral("uninstall"), QSize(28, 28), devicePixelRatioF()));
    title->addWidget(icon);
    title->addWidget(new QLabel(QStringLiteral("正在卸载"), m_progressArea), 1);
    progress->addLayout(title);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    AppAppearance::setSheet(
        m_bar, QStringLiteral("QProgressBar { border: none; background: {track}; border-radius: 4px; }"
                              " QProgressBar::chunk { background: {accent-fill}; border-radius: 4px; }"));
    progress->addWidget(m_bar);
    m_pathLabel->setObjectName(QStringLiteral("pathLabel"));
    m_pathLabel->setTextFormat(Qt::PlainText);
    AppAppearance::setSheet(m_pathLabel, QStringLiteral("color: {secondary};"));
    progress->addWidget(m_pathLabel);

    auto* end = new QVBoxLayout(m_endView);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    end->addWidget(m_message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok->setObjectName(QStringLiteral("okButton"));
    AppAppearance::setSheet(
        m_ok, QStringLiteral("QPushButton { background: {accent-fill}; color: {on-accent}; border: none;"
                             " border-radius: 4px; padding: 6px 30px; }"));
    buttons->addWidget(m_ok);
    end->addLayout(buttons);
    m_endView->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressArea);
    layout->addWidget(m_endView);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void UninstallProgressWindowController::changeProgressValue(int percent, const QString& path)
{
    // qBound holds the bar within 0 to 100, so 130 shows as 100 and -5 as 0.
    m_bar->setValue(qBound(0, percent, 100));
    m_path = path;
    // The label gets a copy shortened in the middle to 420 pixels (the fixed width of 460 less
    // 40), while m_path keeps the whole path for pathText().
    m_pathLabel->setText(m_pathLabel->fontMetrics().elidedText(path, Qt::ElideMiddle, width() - 40));
    if (percent >= 100) {
        // The swap goes one way: a later call with a lower value moves the hidden bar but does not
        // bring the progress area back.
        m_progressArea->hide();
        m_endView->show();
    }
}

void UninstallProgressWindowController::changeLabel(const QString& sizeText)
{
    m_message->setText(
        QStringLiteral("BrindleMac管家已成功删除所选应用程序和所有相关文件。释放%1磁盘空间。").arg(sizeText));
}

void UninstallProgressWindowController::changeTrashLabel(const QString& sizeText, bool someLeft)
{
    QString text = QStringLiteral("BrindleMac管家已将所选应用程序和相关文件（%1）移到回收站，清空回收站后才会释放磁盘空间。")
                       .arg(sizeText);
    if (someLeft)
        text += QStringLiteral("有些文件无法移到回收站，仍在原处。");
    m_message->setText(text);
}

int UninstallProgressWindowController::progressValue() const
{
    return m_bar->value();
}

QString UninstallProgressWindowController::messageText() const
{
    return m_message->text();
}

bool UninstallProgressWindowController::isEndViewShown() const
{
    // isHidden() reads the view's own flag; isVisible() would also be false while the dialog
    // itself is not on screen.
    return !m_endView->isHidden();
}

void UninstallProgressWindowController::reject()
{
    done(QDialog::Rejected);
}

void UninstallProgressWindowController::done(int result)
{
    // "好的" and the close button end the same way, once.
    if (!m_ended) {
        // Set before the signal, so a slot that closes the window again from inside ended() does
        // not make it fire a second time.
        m_ended = true;
        emit ended();
    }
    QDialog::done(result);
}
